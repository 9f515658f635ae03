#include "ui/ConnectionProbe.h"

#include "platform/net/WebRequest.h"

namespace Root::Scripts::UI {

hop::Routine CheckInternetConnection(std::function<void(bool)> callback) {
    // The platform's timeouts and redirect rules apply; the body is never read. The request is a local
    // of the routine, so it is released exactly once however the routine ends (done, callback threw,
    // stopped, host gone).
    hop::WebRequest request = hop::WebRequest::Get(ConnectionProbe::address);
    request.Send();
    co_await request;
    const hop::WebResult r = request.Result();
    callback(r != hop::WebResult::ConnectionError && r != hop::WebResult::ProtocolError);
    request.Dispose();
}

}  // namespace Root::Scripts::UI
