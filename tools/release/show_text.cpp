// show_text: prints the show's own words (its texts, credits and greetings) from the timeline's tables, for the release's info file.
//
//   g++ -std=c++17 $(pkg-config --cflags sdl) -Isrc/demo tools/release/show_text.cpp -o show_text
//
// One line each, "kind<TAB>text[<TAB>text]": the info file then quotes the
// show as it is, and a greeting added to the table reaches the file by itself.
#include <cstdio>

#include "timeline.h"

int main() {
    std::printf("text\t%s\n", kOpeningText);
    std::printf("text\t%s\n", kBobCaption.text);
    for (const PlasmaQuarter& q : kPlasmaQuarters)
        for (const TextLine& l : q.lines)
            if (l.text) std::printf("text\t%s\n", l.text);
    std::printf("text\t%s\n", kLogoHeading.text);
    std::printf("text\t%s\n", kLongText);
    for (const TextLine& l : kCreditLines)
        std::printf("%s\t%s\n", l.font == FontSize::Big ? "role" : "name", l.text);
    for (const Greeting& g : kGreetings) {
        std::printf("greeting\t%s", g.lines[0].text);
        if (g.lines[1].text) std::printf("\t%s", g.lines[1].text);
        std::printf("\n");
    }
    return 0;
}
