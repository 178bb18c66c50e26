/*
 * Pins the exact title text for combinations of shown name, pause and note; the braces hold the
 * paused flag first, then the note.
 */
#include "hosts/common/window_title.h"

#include <gtest/gtest.h>

namespace veludra {
namespace {

TEST(WindowTitle, NamesWhatIsShownAndTheKeysThatMatterThere) {
    EXPECT_EQ(window_title("", {}), "Veludra: Esc fine, F11 schermo intero");
    EXPECT_EQ(window_title("3° criterio", {}), "Veludra: 3° criterio, Esc menu, Pause pausa, F11 schermo intero");
    // While paused, only the key that resumes is listed; Esc and F11 drop out.
    EXPECT_EQ(window_title("baricentro", {true, ""}), "Veludra: baricentro in pausa, Pause riprende");
}

TEST(WindowTitle, ANoteTakesThePlaceOfTheKeysButNotOfThePause) {
    EXPECT_EQ(window_title("", {false, "schermata salvata in /tmp/a.png"}),
              "Veludra: schermata salvata in /tmp/a.png");
    EXPECT_EQ(window_title("3 angoli", {false, "schermata salvata in /tmp/a.png"}),
              "Veludra: 3 angoli, schermata salvata in /tmp/a.png");
    // With both set, the pause wins and the note is left out entirely.
    EXPECT_EQ(window_title("3 angoli", {true, "schermata salvata in /tmp/a.png"}),
              "Veludra: 3 angoli in pausa, Pause riprende");
}

}  // namespace
}  // namespace veludra
