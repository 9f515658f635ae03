/*
 * Listens to level and ad notifications on the hub and sends them on as named app events. A
 * startup hook initialises the service before any scene, while the component subscribes on
 * creation and lets go on destruction. A level event is logged, its parameters are put into a
 * cleared buffer, and it is sent only once the init callback has set the ready flag. Ad records
 * first pass through a step that replaces empty fields, then through one shared sender. The buffer
 * and the log line are members reused from event to event, so one event must be finished before
 * the next begins.
 */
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
// Registered while globals are constructed, so start-up needs no instance of the component: InitFB
// and its callback are both static.
const hop::StartupRegistrar s_init(hop::StartupPhase::BeforeSceneLoad, &AnalyticsIntegration::InitFB);

// Parameter values that are always the same text.
const std::string kWin = "Win", kLose = "Lose", kUndefined = "undefined";
}  // namespace

void AnalyticsIntegration::Fields(hop::FieldVisitor& v) {
    v("_appsFlyerDevKey", _appsFlyerDevKey);
    v("_iosNumberId", _iosNumberId);
    v("_enableDebug", _enableDebug);
}

void AnalyticsIntegration::OnCreated() {
    // Room for a usual log line up front; a longer one still works, the string just grows.
    _line.reserve(256);
    Hub::LevelStarted.Subscribe<&AnalyticsIntegration::TrackLevelStart>(this);
    Hub::LevelFailed.Subscribe<&AnalyticsIntegration::TrackLevelFailed>(this);
    Hub::LevelComplete.Subscribe<&AnalyticsIntegration::TrackLevelComplete>(this);
    Hub::AdAvailable.Subscribe<&AnalyticsIntegration::AdAvailable>(this);
    Hub::AdStarted.Subscribe<&AnalyticsIntegration::AdStarted>(this);
    Hub::AdWatch.Subscribe<&AnalyticsIntegration::AdWatch>(this);
    Hub::TrackFacebookEvent.Subscribe<&AnalyticsIntegration::TrackFacebookEvent>(this);
}

// Mirrors OnCreated pair by pair. The hub's events outlive this component and hold its address, so
// a subscription added there needs its counterpart here, or the event would call into a destroyed
// object.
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
    // Activation has to follow initialisation, so on this path it is left to the callback instead
    // of being called straight after Init.
    hop::AppEvents::Init(&AnalyticsIntegration::InitCallback);
}

void AnalyticsIntegration::InitCallback() {
    // Being called back does not by itself mean success, so the state is asked for again. On
    // failure the ready flag stays false, and level events are then logged but not sent.
    if (!hop::AppEvents::IsInitialized()) {
        hop::Log::Info("AnalyticsIntegration:: Failed to initialized Facebook SDK");
        return;
    }
    hop::AppEvents::ActivateApp();
    _fbReady = true;
}

// The result refers to the shared _line, so it holds only until the next log call and must be used
// at once, as Log and LogWarning do.
const std::string& AnalyticsIntegration::Line(const char* message, const std::string& rest) const {
    _line.clear();
    Utility::EngineExt::AppendComponentName(_line, *this);
    _line += message;
    _line += rest;
    return _line;
}

void AnalyticsIntegration::Log(const char* message, const std::string& rest) const {
    if (_enableDebug) hop::Log::Info(Line(message, rest));
}

void AnalyticsIntegration::LogWarning(const char* message, const std::string& rest) const {
    if (_enableDebug) hop::Log::Warning(Line(message, rest));
}

// Copies the format character by character and swaps in an argument where it finds a brace, one
// digit and a brace. With "Level Started {0}" and level "7" the line ends in "Level Started 7". A
// placeholder whose digit has no argument, such as "{3}" with three arguments, is copied as it
// stands. Only one digit is understood, so ten arguments are the limit. The arguments are merely
// viewed, not copied, and must convert to string_view.
template <class... A>
void AnalyticsIntegration::LogFormat(const char* format, const A&... args) const {
    if (!_enableDebug) return;
    const std::string_view texts[] = {std::string_view(args)...};
    const std::string_view f = format;
    _line.clear();
    Utility::EngineExt::AppendComponentName(_line, *this);
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '{' && i + 2 < f.size() && f[i + 2] == '}' && f[i + 1] >= '0' &&
            static_cast<size_t>(f[i + 1] - '0') < sizeof...(A)) {
            _line += texts[f[i + 1] - '0'];
            i += 2;
        } else {
            _line += f[i];
        }
    }
    hop::Log::Info(_line);
}

// Only the first _count entries are live; those beyond are leftovers of an earlier event, which
// the search must not match. After Clear, an old "level" in the first entry is therefore not found
// but written over.
void AnalyticsIntegration::Params::Put(const char* key, const std::string& value) {
    for (size_t i = 0; i < _count; ++i)
        if (_items[i].first == key) {
            _items[i].second = value;
            return;
        }
    if (_count == _items.size()) return;  // every event has at most four
    _items[_count].first = key;
    _items[_count].second = value;
    ++_count;
}

// Must run before the first Put of an event. Otherwise the "result" and "time" of a finished level
// would still be there and go out with the next level start.
void AnalyticsIntegration::PrepareBuffer() {
    _strBuffer.Clear();
    _buffer.Clear();
}

void AnalyticsIntegration::Put(const char* key, const std::string& value) {
    _strBuffer.Put(key, value);
    _buffer.Put(key, value);
}

void AnalyticsIntegration::TrackLevelStart() {
    // The reported level is one above the stored index: index 0 goes out as level 1. LevelComplete
    // adds the same one, so a start and its finish carry the same number.
    const std::string& level = Utility::StringCache::CachedString(PlayerProfile::CurrentLevel() + 1);
    LogFormat("Level Started {0}", level);
    PrepareBuffer();
    Put(EProp_Level, level);
    if (_fbReady) hop::AppEvents::LogAppEvent(E_LevelStart, _buffer.Items());
    // LevelComplete measures from here; a second start before any finish simply restarts the
    // clock.
    _startTime = hop::Time::GameTime();
}

void AnalyticsIntegration::LevelComplete(bool win) {
    _endTime = hop::Time::GameTime();
    const std::string& level = Utility::StringCache::CachedString(PlayerProfile::CurrentLevel() + 1);
    // Part seconds round up: a start at 10.0 and an end at 52.3 give 42.3, sent as 43, while
    // exactly 42.0 stays 42.
    const std::string& time =
        Utility::StringCache::CachedString(static_cast<int32_t>(std::ceil(_endTime - _startTime)));
    const std::string& result = win ? kWin : kLose;
    LogFormat("Level Finish: {0}; Result: {1};  Time: {2};", level, result, time);
    PrepareBuffer();
    Put(EProp_Level, level);
    Put(EProp_Result, result);
    Put(EProp_Time, time);
    if (_fbReady) hop::AppEvents::LogAppEvent(E_LevelFinish, _buffer.Items());
}

// Common path of the three hub ad handlers, which differ only in the tracking method they pass in.
// Each empty text field is replaced by "undefined" and, with debugging on, warned about by ad
// type. The lambda returns references into data or to the file's constant, so nothing dangles
// while the track call runs.
void AnalyticsIntegration::AdStep(const AdWatchedData& data,
                                  void (AnalyticsIntegration::*track)(const std::string&, const std::string&,
                                                                      const std::string&, const std::string&)) {
    const std::string adType = AdTypeName(data.AdType);
    auto field = [&](const std::string& value, const char* what) -> const std::string& {
        if (!value.empty()) return value;
        LogWarning(what, adType);
        return kUndefined;
    };
    const std::string& network = field(data.Network, "Network not defined for ");
    const std::string& placement = field(data.Placement, "Placement not defined for ");
    const std::string& result = field(data.Result, "Result not defined for ");
    (this->*track)(adType, network, placement, result);
}

void AnalyticsIntegration::AdAvailable(const AdWatchedData& data) {
    AdStep(data, &AnalyticsIntegration::TrackAdAvailable);
}
void AnalyticsIntegration::AdStarted(const AdWatchedData& data) { AdStep(data, &AnalyticsIntegration::TrackAdStarted); }
void AnalyticsIntegration::AdWatch(const AdWatchedData& data) { AdStep(data, &AnalyticsIntegration::TrackAdWatch); }

// The log takes type, network, placement, result, matching {0} to {3}, whereas the order of the
// Put calls is the order in which the parameters are sent. These four fill Params completely; a
// fifth key would be dropped without notice unless its array grows.
void AnalyticsIntegration::TrackAd(const char* eventName, const char* logFormat, const std::string& adType,
                                   const std::string& network, const std::string& placement,
                                   const std::string& result) {
    LogFormat(logFormat, adType, network, placement, result);
    PrepareBuffer();
    Put(EProp_Placement, placement);
    Put(EProp_Result, result);
    Put(EProp_Network, network);
    Put(EProp_AdType, adType);
    hop::AppEvents::LogAppEvent(eventName, _buffer.Items());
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

// Sends a bare name without parameters, so the shared buffer is left untouched.
void AnalyticsIntegration::TrackFacebookEvent(const std::string& logEvent) {
    Log("LogFacebookEvent: ", logEvent);
    if (hop::AppEvents::IsInitialized()) hop::AppEvents::LogAppEvent(logEvent);
}

}  // namespace Root::Scripts::Monetization
