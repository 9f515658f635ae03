/*
 * Fills an Options record from argv and stops at the first argument it can't accept, with a
 * message in error and the options read so far left in the record. The arguments are walked once
 * from left to right: an option that needs a value takes the next argument, and numbers, addresses
 * and the ad provider's name are checked as they are read. Checks that involve two options wait
 * until the loop is over, so they hold in whichever order the flags come. The usage text is
 * written by hand and has to change along with the chain of options.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/ads/AdProvider.h"
#include "platform/net/WebRequest.h"

namespace hop {

const char* UsageText() {
    return "usage: hopline [options]\n"
           "  --headless          run without a window (null renderer, fixed 1/60 s frames)\n"
           "  --frames N          run N frames, then quit (headless default 600)\n"
           "  --assets DIR        assets folder (default: the one next to the binary's source tree)\n"
           "  --save FILE         settings store file (default: the user's data folder)\n"
           "  --seed S            seed of the global random generator\n"
           "  --level N           set the stored level number before the game starts\n"
           "  --input FILE        pointer events by frame (JSON), played as a finger would\n"
           "  --trace FILE        write one JSON line per event raised\n"
           "  --dump-state FILE   write the game's state as JSON at exit\n"
           "  --record FILE       window: write the pointer events and frame times, for --input to replay\n"
           "  --screenshot FILE   write the last frame as a PNG\n"
           "  --probe-url URL     page fetched by the connectivity probe\n"
           "  --offline           airplane mode: no network, every web request fails\n"
           "  --fixed-step        every drawn frame advances the game 1/60 s, as headless\n"
           "  --ads PROVIDER      ad provider: none (default) or house\n"
           "  --edit N            open level N (a new one if it has no file) in the level editor\n"
           "  --events FILE       write the analytics app events as JSON lines\n"
           "  --events-url URL    post the analytics app events to a collector\n"
           "  --events-init-fail  the analytics service fails to initialise\n"
           "  --help              show this text\n";
}

// Accepts the text only if all of it is the number: from_chars must report no error and stop at
// the end. "12x" stops at the x and fails; an empty text, a leading space and a plus sign fail
// too, and so does a number too large for T.
template <class T>
static bool ParseNumber(std::string_view s, T& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// The record isn't reset first, so the caller passes one that holds the defaults. An option given
// twice keeps its last value.
bool ParseCommandLine(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Moves i on to the value, so the loop's own step then goes past it. The next argument is
        // taken whatever it looks like, which lets "--seed -1" through.
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            dst = argv[++i];
            // An empty name would quietly mean the default file or folder.
            if (dst.empty()) {
                error = std::string(a) + " needs a file or folder name, not an empty text";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // 0 is accepted: a headless run then plays no frame, while a window still draws one
            // before it closes. Negative counts are refused because -1 in the record means that no
            // count was given.
            if (!ParseNumber(v, o.frames) || o.frames < 0) {
                error = "--frames needs a whole number >= 0, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            int64_t s = 0;
            // Read as 64 bits so that both signed and unsigned 32-bit seeds fit before the range
            // check. The cast then wraps negative ones: -1 becomes 4294967295.
            if (!ParseNumber(v, s) || s < INT32_MIN || s > UINT32_MAX) {
                error = "--seed needs a 32-bit whole number, not \"" + v + "\"";
                return false;
            }
            o.seed = static_cast<uint32_t>(s);
        } else if (a == "--level") {
            if (!value(v)) return false;
            int n = 0;
            if (!ParseNumber(v, n) || n < 1) {
                error = "--level needs a level number >= 1, not \"" + v + "\"";
                return false;
            }
            o.level = n;
        } else if (a == "--edit") {
            if (!value(v)) return false;
            int n = 0;
            if (!ParseNumber(v, n) || n < 1) {
                error = "--edit needs a level number >= 1, not \"" + v + "\"";
                return false;
            }
            o.edit = n;
        } else if (a == "--assets") {
            if (!value(o.assets)) return false;
        } else if (a == "--save") {
            if (!value(o.save)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--input") {
            if (!value(o.input)) return false;
        } else if (a == "--trace") {
            if (!value(o.trace)) return false;
        } else if (a == "--dump-state") {
            if (!value(o.dumpState)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
        } else if (a == "--probe-url") {
            if (!value(o.probeUrl)) return false;
            std::string why;
            // The text in why ends the sentence begun by the option and its address.
            if (!WebRequests::IsValidUrl(o.probeUrl, why)) {
                error = "--probe-url \"" + o.probeUrl + "\" " + why;
                return false;
            }
        } else if (a == "--events") {
            if (!value(o.events)) return false;
        } else if (a == "--events-url") {
            if (!value(o.eventsUrl)) return false;
            std::string why;
            if (!WebRequests::IsValidUrl(o.eventsUrl, why)) {
                error = "--events-url \"" + o.eventsUrl + "\" " + why;
                return false;
            }
        } else if (a == "--events-init-fail") {
            o.eventsInitFail = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--ads") {
            if (!value(o.ads)) return false;
            // Called only to learn whether the name is known; the record keeps the name, not the
            // provider.
            if (!Ads::Create(o.ads)) {
                error = "--ads needs none or house, not \"" + o.ads + "\"";
                return false;
            }
        } else {
            error = "unknown option \"" + std::string(a) + "\"";
            return false;
        }
    }
    // RunHeadless never hands a frame to the recorder, so the file would be written without any.
    if (!o.record.empty() && o.headless) {
        error = "--record records a window run; a headless run has no pointer to record";
        return false;
    }
    // RunApp looks at edit before headless, so without this check the editor's window would open
    // regardless of --headless.
    if (o.edit && o.headless) {
        error = "--edit opens the editor's window; it cannot run with --headless";
        return false;
    }
    return true;
}

}  // namespace hop
