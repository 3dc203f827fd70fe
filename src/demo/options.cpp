// The desktop program's command line, GNU style, and its help text.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "player.h"

// Turns the command line into a PlayerOptions record and holds the texts printed for the user.
// parsePlayerOptions splits each argument into a name and a value, looks the name up in kOptions
// and hands both to apply, which sends numbers through parseScale or parseShowTime. Rules that
// join several options are tested after the loop, so the order on the command line does not matter
// to them. On failure the reason goes into `error` and `out` may be half filled; main then prints
// the reason with the usage text and leaves before SDL starts.
const char kPlayerUsage[] =
    "Usage: zorvane [--fullscreen] [--scale K] [--mute] [--from SECONDS] [--loop] [--data DIR] [--uncapped]\n"
    "       zorvane --timedemo [--from SECONDS] [--to SECONDS] [--mute] [--data DIR]\n"
    "Try 'zorvane --help' for more information.\n";

// The limits here are plain text, not built from kMaxScale or kShowMs, so a change to either
// constant needs an edit here too.
const char kPlayerHelp[] =
    "Usage: zorvane [OPTION]...\n"
    "Plays the ZORVANE demo: 141 seconds of fire, bob trails and plasma with music.\n"
    "\n"
    "  --fullscreen      start in full screen (F11 or Alt+Enter toggles it while playing)\n"
    "  --scale K         window scale, 1 to 10, sharp pixels (default 3); without it,\n"
    "                    SDL12COMPAT_WINDOW_SCALING and SDL12COMPAT_SCALE_METHOD are obeyed\n"
    "  --mute            play without sound (no audio device is opened)\n"
    "  --from SECONDS    start at that time of the show, 0 to 140.999, exactly as the\n"
    "                    whole show has it there; the music too\n"
    "  --loop            start again from the beginning at the end, until you leave\n"
    "  --data DIR        read the assets from DIR only\n"
    "  --uncapped        draw as many frames as the machine can (default: 60 a second)\n"
    "  --timedemo        time every frame: the show (or --from to --to) on a fixed 1/60 s\n"
    "                    step as fast as the machine goes, each with its 1/60 s of music\n"
    "                    decoded and mixed (not heard); writes timedemo.txt in the\n"
    "                    program's folder, also to standard output\n"
    "  --to SECONDS      with --timedemo: stop before that time of the show, 0.001 to 141\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Numbers are plain decimals, as zorvane-capture reads them: K is digits (3), SECONDS\n"
    "digits with at most one point (80 or 80.5); no sign, exponent or blank.\n"
    "Keys: + or = louder, - softer, F11 or Alt+Enter full screen, Escape leaves,\n"
    "Space pauses and goes on, Left and Right jump 5 s, Home goes to the start,\n"
    "and while paused . and , show the next and the previous frame.\n"
    "The assets are taken from --data DIR, else from the first of: the current folder,\n"
    "the program's folder, ../share/zorvane beside the program's folder.\n"
    "Exit status: 0 at the end or when you leave, 1 when SDL cannot start, 2 when the\n"
    "video mode cannot be set or there is no display, 3 when an asset is missing or\n"
    "unreadable, 4 when the display is lost while playing, 5 when timedemo.txt cannot\n"
    "be written, 64 for a bad option.\n";

namespace {

enum class Opt { Help, Version, Fullscreen, Mute, Loop, Uncapped, Timedemo, Scale, From, To, Data };

// takesValue decides whether the parser may consume the next argument, so a wrong flag would shift
// the reading of what follows.
struct OptionSpec {
    const char* name;
    Opt opt;
    bool takesValue;
};
// A new option needs an Opt value, a row here and a case in apply. Names stand without dashes and
// must match in full: --full is not taken for --fullscreen.
const OptionSpec kOptions[] = {
    {"help", Opt::Help, false},         {"version", Opt::Version, false}, {"fullscreen", Opt::Fullscreen, false},
    {"mute", Opt::Mute, false},         {"loop", Opt::Loop, false},       {"uncapped", Opt::Uncapped, false},
    {"scale", Opt::Scale, true},        {"from", Opt::From, true},        {"data", Opt::Data, true},
    {"timedemo", Opt::Timedemo, false}, {"to", Opt::To, true},
};

// `out` is written only on success. The plain-decimal test comes first because strtol alone would
// accept a sign or leading blanks, such as +3.
bool parseScale(const std::string& text, int& out) {
    if (!isPlainDecimal(text.c_str(), false)) return false;
    // strtol sets errno on overflow but never clears it, so a stale value would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || text.empty() || *end || v < 1 || v > kMaxScale) return false;
    out = static_cast<int>(v);
    return true;
}

// Seconds of the show to whole ms, within [lowMs, highMs].
bool parseShowTime(const std::string& text, Uint32 lowMs, Uint32 highMs, Uint32& ms) {
    if (!isPlainDecimal(text.c_str(), true)) return false;
    errno = 0;
    char* end = nullptr;
    // strtod follows the locale's decimal separator; main sets only LC_CTYPE, so the point keeps
    // working.
    const double s = std::strtod(text.c_str(), &end);
    if (errno || text.empty() || *end || !(s >= 0)) return false; // !(>=) also refuses nan
    // Rounds to the nearest ms before the range test: 80.5 becomes 80500, while 140.9996 becomes
    // 141000 and is refused for --from.
    const double rounded = std::floor(s * 1000 + 0.5);
    // Compared as a double, because converting one too large for Uint32 is undefined.
    if (rounded < lowMs || rounded > highMs) return false;
    ms = static_cast<Uint32>(rounded);
    return true;
}

// Stores one option and checks it on its own; `value` is empty for options that take none.
bool apply(Opt opt, const std::string& value, PlayerOptions& out, std::string& error) {
    switch (opt) {
    case Opt::Help: out.help = true; break;
    case Opt::Version: out.version = true; break;
    case Opt::Fullscreen: out.fullscreen = true; break;
    case Opt::Mute: out.mute = true; break;
    case Opt::Loop: out.loop = true; break;
    case Opt::Uncapped: out.uncapped = true; break;
    case Opt::Scale:
        if (!parseScale(value, out.scale)) {
            error = "--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", not '" + value + "'";
            return false;
        }
        // Lets an explicit --scale 3 be told from the default 3, which gives way to the user's own
        // settings.
        out.scaleGiven = true;
        break;
    case Opt::From:
        if (!parseShowTime(value, 0, kShowMs - 1, out.fromMs)) {
            error = "--from wants seconds from 0 to 140.999, not '" + value + "'";
            return false;
        }
        break;
    case Opt::Timedemo: out.timedemo = true; break;
    case Opt::To:
        // The lower bound of 1 ms keeps 0 free to mean that no --to was given.
        if (!parseShowTime(value, 1, kShowMs, out.toMs)) {
            error = "--to wants seconds from 0.001 to 141, not '" + value + "'";
            return false;
        }
        break;
    case Opt::Data:
        // An empty dataDir means searching the usual folders, so --data= must not pass as a
        // choice.
        if (value.empty()) {
            error = "--data wants a folder, not an empty name";
            return false;
        }
        out.dataDir = value;
        break;
    }
    return true;
}

} // namespace

bool parsePlayerOptions(int argc, char** argv, PlayerOptions& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier call survives.
    out = PlayerOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h") {
            out.help = true;
            continue;
        }
        // A bare -- ends up here as an unrecognized option, a lone - or an empty string as an
        // unexpected argument.
        if (arg.compare(0, 2, "--") != 0 || arg.size() == 2) {
            error = arg.size() > 1 && arg[0] == '-' ? "unrecognized option '" + arg + "'"
                                                    : "unexpected argument '" + arg + "'";
            return false;
        }
        // Only the first = splits, so --data=a=b gives the value a=b.
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : kOptions)
            if (name == s.name) spec = &s;
        if (!spec) {
            error = "unrecognized option '--" + name + "'";
            return false;
        }
        std::string value;
        if (eq != std::string::npos) {
            if (!spec->takesValue) {
                error = "option '--" + name + "' doesn't allow an argument";
                return false;
            }
            value = arg.substr(eq + 1);
        } else if (spec->takesValue) {
            if (i + 1 >= argc) {
                error = "option '--" + name + "' requires an argument";
                return false;
            }
            // The next argument is taken whatever it looks like: in --from --loop the value is
            // --loop, which parseShowTime then refuses.
            value = argv[++i];
        }
        if (!apply(spec->opt, value, out, error)) return false;
    }
    if (out.help || out.version) return true; // they answer whatever else was given
    if (out.toMs && !out.timedemo) {
        error = "--to works only with --timedemo";
        return false;
    }
    if (out.timedemo && out.loop) {
        error = "--timedemo plays the show once: it does not go with --loop";
        return false;
    }
    // Equal times are refused too, as no frame would lie between them; without --from the start is
    // 0.
    if (out.toMs && out.toMs <= out.fromMs) {
        error = "--to must come after --from";
        return false;
    }
    return true;
}

const char* playerVersion() { return ZORVANE_VERSION; }
