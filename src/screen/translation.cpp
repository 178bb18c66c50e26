/*
 * Looks up translations by source text and context, and works out a Language from a code or from
 * locale variables. Lookups return views and copy nothing, so a result may point into the caller's
 * source, which must then outlive it. A Language doubles as an index into language_codes and each
 * entry's texts, so their orders must agree.
 */
#include "screen/translation.h"

namespace veludra {

namespace {

#include "screen/translations.inc"

// "fr_FR.UTF-8" -> "fr": the letters before the territory, the code set
// and the modifier.
std::string_view language_part(std::string_view name) {
    // Without a separator, find_first_of gives npos and the whole name is kept.
    return name.substr(0, name.find_first_of("_-.@"));
}

}  // namespace

std::string_view language_code(Language language) { return language_codes[static_cast<std::size_t>(language)]; }

std::span<const TranslationEntry> translation_table() { return translation_entries; }

std::string_view translated(std::span<const TranslationEntry> table, Language language, std::string_view source,
                            std::string_view context) {
    // Depends on the context: help texts are returned as they stand for English, but looked up for
    // Italian.
    if (language == source_language(context)) return source;
    for (const TranslationEntry& entry : table) {
        if (entry.source == source && entry.context == context) {
            // The first match decides; an empty text there gives the source, and later entries are
            // not tried.
            const std::string_view text = entry.texts[static_cast<std::size_t>(language)];
            return text.empty() ? source : text;
        }
    }
    return source;
}

std::string_view translated(Language language, std::string_view source, std::string_view context) {
    return translated(translation_entries, language, source, context);
}

std::optional<Language> language_named(std::string_view name) {
    const std::string_view code = language_part(name);
    for (std::size_t i = 0; i < language_codes.size(); ++i) {
        // The comparison is exact, so "FR" names no language.
        if (code == language_codes[i]) return static_cast<Language>(i);
    }
    return std::nullopt;
}

std::optional<Language> language_of_locale(const LocaleVariables& locale) {
    std::string_view list = locale.language;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (const auto language = language_named(list.substr(0, colon))) return language;
        // Without another colon the list becomes empty, which ends the loop; "pt:fr" tries "pt",
        // then gives French.
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    for (const std::string_view variable : {locale.lc_all, locale.lc_messages, locale.lang}) {
        if (const auto language = language_named(variable)) return language;
    }
    return std::nullopt;
}

}  // namespace veludra
