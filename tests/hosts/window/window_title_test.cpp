/*
 * Pins whole title strings, so a changed word, comma or order fails here. A pause outranks both a
 * note and an animation, and a note outranks the key hints. Calls that name no language expect
 * Italian.
 */
#include "hosts/window/window_title.h"

#include <gtest/gtest.h>

namespace veludra {
namespace {

TEST(WindowTitle, NamesWhatIsShownAndTheKeysThatMatterThere) {
    // With an empty name Esc ends the program instead of opening the menu, and no pause is
    // offered.
    EXPECT_EQ(window_title("", {}), "Veludra: Esc fine, F11 schermo intero");
    EXPECT_EQ(window_title("3° criterio", {}), "Veludra: 3° criterio, Esc menu, Pause pausa, F11 schermo intero");
    // Positional values fill paused, then note, so reordering those fields breaks this call.
    EXPECT_EQ(window_title("baricentro", {true, ""}), "Veludra: baricentro in pausa, Pause riprende");
}

TEST(WindowTitle, DuringAnAnimationSaysHowToLeaveAtOnce) {
    EXPECT_EQ(window_title("1° criterio", {.paused = false, .note = "", .animating = true}),
              "Veludra: 1° criterio, Maiusc+Esc o Menu esce subito, Pause pausa");
    EXPECT_EQ(window_title("1° criterio", {.paused = true, .note = "", .animating = true}), "Veludra: 1° criterio in pausa, Pause riprende");
    // The animating flag changes nothing when the name is empty.
    EXPECT_EQ(window_title("", {.paused = false, .note = "", .animating = true}), "Veludra: Esc fine, F11 schermo intero");
}

TEST(WindowTitle, ANoteTakesThePlaceOfTheKeysButNotOfThePause) {
    EXPECT_EQ(window_title("", {false, "schermata salvata in /tmp/a.png"}),
              "Veludra: schermata salvata in /tmp/a.png");
    EXPECT_EQ(window_title("3 angoli", {false, "schermata salvata in /tmp/a.png"}),
              "Veludra: 3 angoli, schermata salvata in /tmp/a.png");
    // The note is dropped here, which keeps the key that resumes in view.
    EXPECT_EQ(window_title("3 angoli", {true, "schermata salvata in /tmp/a.png"}),
              "Veludra: 3 angoli in pausa, Pause riprende");
}

TEST(WindowTitle, SpeaksTheLanguageItIsGiven) {
    EXPECT_EQ(window_title("", {.note = "", .language = Language::en}), "Veludra: Esc quits, F11 full screen");
    EXPECT_EQ(window_title("Kongruenzsatz SSS", {.note = "", .language = Language::de}),
              "Veludra: Kongruenzsatz SSS, Esc Menü, Pause hält an, F11 Vollbild");
    // Key names are translated too: Pausa here, Pause in German.
    EXPECT_EQ(window_title("ortocentro", {.paused = true, .note = "", .language = Language::es}),
              "Veludra: ortocentro en pausa, Pausa para seguir");
    EXPECT_EQ(window_title("3 angles", {.note = "écran enregistré dans /tmp/a.png", .language = Language::fr}),
              "Veludra: 3 angles, écran enregistré dans /tmp/a.png");
}

}  // namespace
}  // namespace veludra
