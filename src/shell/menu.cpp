// The main menu: draws the title and the seven items, moves a cyan highlight
// with the cursor keys and starts the chosen lesson on Enter. The highlight's
// box is computed in window units from whole-number constants, so that its
// right margin grows with the item's length.
#include "shell/menu.h"

#include <array>

#include "screen/keys.h"

namespace veludra {

namespace {

constexpr int title_row = 5;
constexpr int title_column = 22;
constexpr int first_item_row = 8;
constexpr int item_column = 15;
constexpr int last_item = 6;

constexpr int highlight_base_y = 151;
constexpr int highlight_half_height = 16;
constexpr int highlight_base_x = -60;
constexpr int highlight_row_pitch = 40;

constexpr std::string_view prompt_line =
    "Esc => termina     - => carbia direz.     altro >= continua      che  fare ?";

constexpr int item_row(int item) { return first_item_row + 2 * item; }

constexpr std::array<int, last_item + 1> item_rows{
    item_row(0), item_row(1), item_row(2), item_row(3), item_row(4), item_row(5), item_row(6),
};

void print_item(Screen& screen, int item, int colour) {
    screen.set_color(colour);
    screen.locate(item_row(item), item_column);
    screen.print_text(menu_items[item], LineEnd::no);
}

void draw_menu(Screen& screen) {
    screen.clear_screen();
    screen.set_color(14);
    screen.locate(title_row, title_column);
    screen.print_text("Veludra", LineEnd::yes);
    for (int item = 0; item <= last_item; ++item) print_item(screen, item, 15);
}

void fill_highlight(Screen& screen, int item, int colour) {
    const int length = static_cast<int>(menu_items[item].size());
    const int y = highlight_base_y - highlight_row_pitch * item;
    const Point corner1{float(highlight_base_x - 33), float(y + highlight_half_height)};
    const Point corner2{float(11 * length + highlight_base_x + 11),
                        float(y - highlight_half_height)};
    screen.fill_box(corner1, corner2, colour);
}

// Shows the highlight on the item and waits for a key; removes the highlight
// again before returning the key.
std::string highlight_and_read(Screen& screen, int item) {
    fill_highlight(screen, item, 3);
    print_item(screen, item, 14);
    screen.set_menu(item_rows, item);
    std::string key;
    do {
        key = screen.read_key();
    } while (key.empty());
    fill_highlight(screen, item, 0);
    print_item(screen, item, 15);
    return key;
}

[[noreturn]] void leave(Screen& screen) {
    screen.clear_screen();
    screen.end_program();
}

}  // namespace

void main_menu(Screen& screen, const LessonTable& lessons) {
    screen.set_screen_mode();
    screen.set_window(-200, 300, 600, -300);
    int menu_selection = 0;
    for (;;) {
        screen.set_caption("");
        try {
            draw_menu(screen);
            for (;;) {
                menu_selection = (menu_selection + 7) % 7;
                const std::string key = highlight_and_read(screen, menu_selection);
                if (key == KeyUp) {
                    --menu_selection;
                } else if (key == KeyDown) {
                    ++menu_selection;
                } else if (key == KeyEnter) {
                    break;
                } else if (key == KeyEsc) {
                    leave(screen);
                } else {
                    screen.beep();
                }
            }
            screen.clear_screen();
            screen.locate(29, 1);
            screen.print_text(prompt_line, LineEnd::no);
            if (menu_selection == last_item) leave(screen);
            screen.set_caption(lesson_captions[menu_selection]);
            screen.set_lesson_keys(lesson_keys[menu_selection]);
            lessons[menu_selection](screen);
        } catch (const BackToMenu&) {
            // Every lesson starts from a cleared screen and leaves the
            // window as the menu set it, so drawing the menu again is all
            // that a lesson's own return does too.
        }
    }
}

}  // namespace veludra
