#pragma once
// Turns the hub's level and ad events into named app events with text parameters for the app-events
// service: level starts, level ends with result and whole seconds, and every ad step the ads controller
// reports. The service is initialised once, before the first scene loads.

#include <array>
#include <span>
#include <string>

#include "core/Hub.h"
#include "platform/analytics/AppEvents.h"
#include "platform/engine/Component.h"

namespace Root::Scripts::Monetization {

class AnalyticsIntegration final : public hop::Component {
public:
    HOP_COMPONENT(AnalyticsIntegration)
    std::string _appsFlyerDevKey;
    std::string _iosNumberId = "1234";
    bool _enableDebug = false;

    // Before the first scene: initialise the service, or only activate the app when it already is.
    static void InitFB();
    static bool Ready() { return _fbReady; }
    // As at process start: not ready (tests of the start-up path).
    static void ForgetInit() { _fbReady = false; }

    void TrackLevelStart();
    void TrackLevelFailed() { LevelComplete(false); }
    void TrackLevelComplete() { LevelComplete(true); }
    void LevelComplete(bool win = true);
    void AdAvailable(const AdWatchedData& data);
    void AdStarted(const AdWatchedData& data);
    void AdWatch(const AdWatchedData& data);
    void TrackAdAvailable(const std::string& adType, const std::string& network = "undefined",
                          const std::string& placement = "undefined", const std::string& result = "undefined");
    void TrackAdStarted(const std::string& adType, const std::string& network = "undefined",
                        const std::string& placement = "undefined", const std::string& result = "undefined");
    void TrackAdWatch(const std::string& adType, const std::string& network = "undefined",
                      const std::string& placement = "undefined", const std::string& result = "undefined");
    void TrackFacebookEvent(const std::string& logEvent);

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnDestroyed() override;

private:
    static void InitCallback();
    static void InitAppsFlyer() {}

    // Event parameters kept between events: emptying keeps each text's room, so filling them again
    // allocates nothing. Put replaces the value of a key already there.
    class Params {
    public:
        void Clear() { _count = 0; }
        void Put(const char* key, const std::string& value);
        std::span<const hop::AppEventParam> Items() const { return {_items.data(), _count}; }

    private:
        std::array<hop::AppEventParam, 4> _items;
        size_t _count = 0;
    };

    // The log lines begin with the component-name prefix; each is put together in _line.
    const std::string& Line(const char* message, const std::string& rest) const;
    void Log(const char* message, const std::string& rest = {}) const;
    void LogWarning(const char* message, const std::string& rest) const;
    // Composite format: "{0}", "{1}" ... replaced by the arguments in order.
    template <class... A>
    void LogFormat(const char* format, const A&... args) const;
    void PrepareBuffer();
    // Fills the buffers with one ad step and sends it as eventName.
    void TrackAd(const char* eventName, const char* logFormat, const std::string& adType, const std::string& network,
                 const std::string& placement, const std::string& result);
    void AdStep(const AdWatchedData& data, void (AnalyticsIntegration::*track)(const std::string&, const std::string&,
                                                                               const std::string&, const std::string&));
    void Put(const char* key, const std::string& value);

    static constexpr const char* E_LevelStart = "level_start";
    static constexpr const char* E_LevelFinish = "level_finish";
    static constexpr const char* E_VideoAdsAvailable = "video_ads_available";
    static constexpr const char* E_VideoAdsStarted = "video_ads_started";
    static constexpr const char* E_VideoAdsWatched = "video_ads_watch";
    static constexpr const char* EProp_Level = "level";
    static constexpr const char* EProp_Result = "result";
    static constexpr const char* EProp_Time = "time";
    static constexpr const char* EProp_Placement = "placement";
    static constexpr const char* EProp_Network = "network";
    static constexpr const char* EProp_AdType = "ad_type";

    Params _strBuffer;
    Params _buffer;             // insertion order, as sent
    mutable std::string _line;  // the log line being written, kept with its room
    float _startTime = 0;
    float _endTime = 0;
    static inline bool _fbReady = false;
};

}  // namespace Root::Scripts::Monetization
