/*
 * Turns a HostWord into text in two steps: a switch gives the Italian wording, and translated()
 * takes that wording to the language asked for. The Italian text is all that identifies the word
 * in the second step, so rewording it here also changes what is looked up, and two words with
 * equal Italian text can't be translated differently. The switch returns views of string literals,
 * which stay valid for the whole run.
 */
#include "hosts/interactive/host_words.h"

namespace veludra {

namespace {

// A switch, so that a word added to the enum and not here is a warning.
std::string_view italian_word(HostWord word) {
    switch (word) {
        case HostWord::bar_up: return "▲";
        case HostWord::bar_up_name: return "Su";
        case HostWord::bar_down: return "▼";
        case HostWord::bar_down_name: return "Giù";
        case HostWord::bar_start: return "Avvia";
        case HostWord::bar_quit: return "Esci";
        case HostWord::bar_go_on: return "Avanti";
        case HostWord::bar_menu: return "Menu";
        case HostWord::bar_pause: return "Pausa";
        case HostWord::bar_resume: return "Riprendi";
        case HostWord::bar_step: return "Passo";
        case HostWord::bar_turn: return "Inverti";
        case HostWord::bar_fullscreen: return "Schermo intero";
        case HostWord::bar_palette: return "Colori";
        case HostWord::bar_hide: return "Nascondi i tasti";
        case HostWord::bar_show: return "Mostra i tasti";
        // The arrow stands on the side the step goes to, before the label here and after it in
        // bar_forward; the names read aloud leave it out.
        case HostWord::bar_back: return "◄ Indietro";
        case HostWord::bar_back_name: return "Indietro di un tasto";
        case HostWord::bar_forward: return "Rifai ►";
        case HostWord::bar_forward_name: return "Rifai il tasto tolto";
        case HostWord::bar_name: return "Tasti";
        case HostWord::paused: return "In pausa";
        // The blank at the end is part of the word, as the file's name follows directly:
        // "schermata salvata in " and "a.png" give "schermata salvata in a.png". A translation
        // needs its own blank.
        case HostWord::screen_saved_in: return "schermata salvata in ";
        case HostWord::screen_not_saved_in: return "schermata non salvata in ";
        // The middle dot is in code page 437, as are the arrows above; a long dash, curly quotes
        // or a capital È are not.
        case HostWord::hint_menu: return "Frecce e Invio per scegliere · Maiusc+Esc menu · Pausa · F11 schermo intero";
        case HostWord::hint_lesson: return "Un tasto: avanti · Maiusc+Esc o Menu esce subito · Pausa · F11 schermo intero";
        case HostWord::hint_centres: return "Un tasto fa un passo, - inverte · Maiusc+Esc o Menu esce subito · Pausa";
        case HostWord::hint_menu_touch: return "Tocca una voce per avviarla · Esci termina il programma";
        case HostWord::hint_lesson_touch:
            return "Tocca lo schermo o Avanti per andare avanti · Menu esce subito · Pausa";
        case HostWord::hint_centres_touch:
            return "Tocca lo schermo per un passo · Inverti cambia verso · Menu esce subito";
        case HostWord::title_animating: return "Maiusc+Esc o Menu esce subito, Pause pausa";
        case HostWord::palette_standard: return "Colori: normali";
        case HostWord::palette_projector: return "Colori: proiettore";
        case HostWord::palette_paper: return "Colori: carta";
        case HostWord::turn_the_phone: return "Gira il telefono per vedere lo schermo più grande";
    }
    // Reached only by a value that is no enumerator; the word is then an empty view.
    return {};
}

}  // namespace

std::string_view host_word(HostWord word, Language language) {
    return translated(language, italian_word(word), text_place::host);
}

}  // namespace veludra
