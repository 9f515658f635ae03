#pragma once
// The app-events service (the analytics SDK as the game sees it): initialise with a completion
// callback, activate the app, log named events with text parameters. Where logged events go is set up
// once by the app:
//   - a JSON-lines file, written anew each run, one line per event:
//       {"seq":1,"time":12.733,"name":"level_finish","params":{"level":"2","result":"Win","time":"13"}}
//     seq counts from 1 in each run, time is the game clock in seconds, params keep their order;
//   - a collector (EventUploader.h): events go to an on-disk queue first and are posted in batches.
// Both get the same seq. Nothing is kept when neither is set.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hop {

// Parameters in insertion order.
using AppEventParam = std::pair<std::string, std::string>;
using AppEventParams = std::vector<AppEventParam>;

class AppEvents {
public:
    static bool IsInitialized();
    // Completes at once: the callback runs before Init returns.
    static void Init(void (*onInitialized)());
    static void ActivateApp();
    static int Activations();
    // Allocates nothing once the events file is open (the line is put together in a kept buffer); the
    // collector's queue (EventUploader) keeps a copy of each event.
    static void LogAppEvent(std::string_view name, std::span<const AppEventParam> params = {});

    // Set-up by the app (and tests).
    // Initialisation completes without the service becoming initialised.
    static void SetInitFails(bool fails);
    // Opens (truncates) the events file; false with error set when it cannot be written.
    static bool OpenFile(const std::string& file, std::string& error);
    // The JSON object of one event, as the file and the collector carry it.
    static std::string EventJson(int64_t seq, double time, std::string_view name, const AppEventParams* params);
    static void AppendEventJson(std::string& out, int64_t seq, double time, std::string_view name,
                                std::span<const AppEventParam> params);
    // Closes the file and forgets the state (seq back to 0, not initialised).
    static void Close();
};

}  // namespace hop
