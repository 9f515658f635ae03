#include "monetization/AnalyticsIntegration.h"

#include <cmath>

#include "core/PlayerProfile.h"
#include "foundation/EngineExt.h"
#include "foundation/StringCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace Root::Scripts::Monetization {

HOP_REGISTER_COMPONENT(AnalyticsIntegration);

namespace {
const hop::StartupRegistrar s_init(hop::StartupPhase::BeforeSceneLoad, &AnalyticsIntegration::InitFB);

void AppendArg(std::string& out, const std::string& s) { out += s; }
}  // namespace

void AnalyticsIntegration::Fields(hop::FieldVisitor& v) {
    v("_appsFlyerDevKey", _appsFlyerDevKey);
    v("_iosNumberId", _iosNumberId);
    v("_enableDebug", _enableDebug);
}

void AnalyticsIntegration::OnCreated() {
    Hub::LevelStarted.Subscribe<&AnalyticsIntegration::TrackLevelStart>(this);
    Hub::LevelFailed.Subscribe<&AnalyticsIntegration::TrackLevelFailed>(this);
    Hub::LevelComplete.Subscribe<&AnalyticsIntegration::TrackLevelComplete>(this);
    Hub::AdAvailable.Subscribe<&AnalyticsIntegration::AdAvailable>(this);
    Hub::AdStarted.Subscribe<&AnalyticsIntegration::AdStarted>(this);
    Hub::AdWatch.Subscribe<&AnalyticsIntegration::AdWatch>(this);
    Hub::TrackFacebookEvent.Subscribe<&AnalyticsIntegration::TrackFacebookEvent>(this);
}

void AnalyticsIntegration::OnDestroyed() {
    Hub::LevelStarted.Unsubscribe<&AnalyticsIntegration::TrackLevelStart>(this);
    Hub::LevelFailed.Unsubscribe<&AnalyticsIntegration::TrackLevelFailed>(this);
    Hub::LevelComplete.Unsubscribe<&AnalyticsIntegration::TrackLevelComplete>(this);
    Hub::AdAvailable.Unsubscribe<&AnalyticsIntegration::AdAvailable>(this);
    Hub::AdStarted.Unsubscribe<&AnalyticsIntegration::AdStarted>(this);
    Hub::AdWatch.Unsubscribe<&AnalyticsIntegration::AdWatch>(this);
    Hub::TrackFacebookEvent.Unsubscribe<&AnalyticsIntegration::TrackFacebookEvent>(this);
}

void AnalyticsIntegration::InitFB() {
    if (hop::AppEvents::IsInitialized()) {
        hop::AppEvents::ActivateApp();
        return;
    }
    hop::AppEvents::Init(&AnalyticsIntegration::InitCallback);
}

void AnalyticsIntegration::InitCallback() {
    if (!hop::AppEvents::IsInitialized()) {
        hop::Log::Info("AnalyticsIntegration:: Failed to initialized Facebook SDK");
        return;
    }
    hop::AppEvents::ActivateApp();
    _fbReady = true;
}

void AnalyticsIntegration::Log(const std::string& message) const {
    if (_enableDebug) hop::Log::Info(message);
}

void AnalyticsIntegration::LogWarning(const std::string& message) const {
    if (_enableDebug) hop::Log::Warning(message);
}

template <class... A>
void AnalyticsIntegration::LogFormat(const std::string& format, const A&... args) const {
    if (!_enableDebug) return;
    std::string texts[] = {std::string(args)...};
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' &&
            static_cast<size_t>(format[i + 1] - '0') < sizeof...(A)) {
            AppendArg(out, texts[format[i + 1] - '0']);
            i += 2;
        } else {
            out += format[i];
        }
    }
    hop::Log::Info(out);
}

void AnalyticsIntegration::PrepareBuffer() {
    _strBuffer.clear();
    _buffer.clear();
}

void AnalyticsIntegration::Put(const std::string& key, const std::string& value) {
    _strBuffer[key] = value;
    _buffer.emplace_back(key, value);
}

void AnalyticsIntegration::TrackLevelStart() {
    const std::string& level = Utility::StringCache::CachedString(PlayerProfile::CurrentLevel() + 1);
    LogFormat(Utility::EngineExt::ComponentName(*this) + "Level Started {0}", level);
    PrepareBuffer();
    Put(EProp_Level, level);
    if (_fbReady) hop::AppEvents::LogAppEvent(E_LevelStart, &_buffer);
    _startTime = hop::Time::GameTime();
}

void AnalyticsIntegration::LevelComplete(bool win) {
    _endTime = hop::Time::GameTime();
    const std::string& level = Utility::StringCache::CachedString(PlayerProfile::CurrentLevel() + 1);
    const std::string& time =
        Utility::StringCache::CachedString(static_cast<int32_t>(std::ceil(_endTime - _startTime)));
    const std::string result = win ? "Win" : "Lose";
    LogFormat(Utility::EngineExt::ComponentName(*this) + "Level Finish: {0}; Result: {1};  Time: {2};", level, result,
              time);
    PrepareBuffer();
    Put(EProp_Level, level);
    Put(EProp_Result, result);
    Put(EProp_Time, time);
    if (_fbReady) hop::AppEvents::LogAppEvent(E_LevelFinish, &_buffer);
}

void AnalyticsIntegration::AdStep(const AdWatchedData& data,
                                  void (AnalyticsIntegration::*track)(const std::string&, const std::string&,
                                                                      const std::string&, const std::string&)) {
    const std::string adType = AdTypeName(data.AdType);
    const std::string prefix = Utility::EngineExt::ComponentName(*this);
    auto field = [&](const std::string& value, const char* what) -> std::string {
        if (!value.empty()) return value;
        LogWarning(prefix + what + adType);
        return Undefined;
    };
    const std::string network = field(data.Network, "Network not defined for ");
    const std::string placement = field(data.Placement, "Placement not defined for ");
    const std::string result = field(data.Result, "Result not defined for ");
    (this->*track)(adType, network, placement, result);
}

void AnalyticsIntegration::AdAvailable(const AdWatchedData& data) {
    AdStep(data, &AnalyticsIntegration::TrackAdAvailable);
}
void AnalyticsIntegration::AdStarted(const AdWatchedData& data) { AdStep(data, &AnalyticsIntegration::TrackAdStarted); }
void AnalyticsIntegration::AdWatch(const AdWatchedData& data) { AdStep(data, &AnalyticsIntegration::TrackAdWatch); }

void AnalyticsIntegration::TrackAd(const char* eventName, const char* logFormat, const std::string& adType,
                                   const std::string& network, const std::string& placement,
                                   const std::string& result) {
    LogFormat(Utility::EngineExt::ComponentName(*this) + logFormat, adType, network, placement, result);
    PrepareBuffer();
    Put(EProp_Placement, placement);
    Put(EProp_Result, result);
    Put(EProp_Network, network);
    Put(EProp_AdType, adType);
    hop::AppEvents::LogAppEvent(eventName, &_buffer);
}

void AnalyticsIntegration::TrackAdAvailable(const std::string& adType, const std::string& network,
                                            const std::string& placement, const std::string& result) {
    TrackAd(E_VideoAdsAvailable, "Ad Available {0}: {1} {2} {3}", adType, network, placement, result);
}

void AnalyticsIntegration::TrackAdStarted(const std::string& adType, const std::string& network,
                                          const std::string& placement, const std::string& result) {
    TrackAd(E_VideoAdsStarted, "Ad Started {0}: {1} {2} {3}", adType, network, placement, result);
}

void AnalyticsIntegration::TrackAdWatch(const std::string& adType, const std::string& network,
                                        const std::string& placement, const std::string& result) {
    TrackAd(E_VideoAdsWatched, "Ad Shown {0}: {1} {2} {3}", adType, network, placement, result);
}

void AnalyticsIntegration::TrackFacebookEvent(const std::string& logEvent) {
    Log(Utility::EngineExt::ComponentName(*this) + "LogFacebookEvent: " + logEvent);
    if (hop::AppEvents::IsInitialized()) hop::AppEvents::LogAppEvent(logEvent);
}

}  // namespace Root::Scripts::Monetization
