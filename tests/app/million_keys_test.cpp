// A session of a million keys (the centroid's apex stepped 999,989 times,
// then three steps of the orthocentre) read as a key file, as a record with
// its times, marks and steps back, and as a page's link, replays to the
// screen that a headless run of those keys gave before keys were kept
// compact: golden/million_keys.png, written then by
// `veludra --headless --keys-file FILE --screenshot million_keys.png`.
// The replay is the one a window or a page opened at that moment makes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/page/page_rules.h"
#include "output/key_files.h"
#include "session/steering.h"
#include "support/png_test_support.h"
#include "support/temp_folder.h"

namespace veludra {
namespace {

constexpr int centroid_steps = 999'989;

std::string repeated(std::string_view token, int times) {
    std::string text;
    text.reserve(token.size() * std::size_t(times));
    for (int i = 0; i < times; ++i) text += token;
    return text;
}

std::vector<unsigned char> read_bytes(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::filesystem::path& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

TEST(MillionKeys, AKeyFileARecordAndALinkReplayToTheScreenOfBefore) {
    const std::optional<testing::DecodedPng> golden =
        testing::decode_png(read_bytes(std::filesystem::path(VELUDRA_GOLDEN_DIR) / "million_keys.png"));
    ASSERT_TRUE(golden);

    testing::TempFolder folder;
    const std::filesystem::path key_file = folder.path() / "million.keys";
    write_text(key_file, "# a million keys\ndown\ndown\ndown\ndown\nenter\n" + repeated("x\n", centroid_steps) +
                             "esc\ndown\nenter\nx\nx\nx\n");
    // The same session as a window records it: each key with its wait, a
    // mark, and a key stepped back from now and then.
    const std::filesystem::path record = folder.path() / "million.record";
    write_text(record, "# keys read in a veludra window\ndown@1.50\ndown@0.25\ndown@0.25\ndown@0.30\nenter@2.00\n" +
                           repeated("x@0.05\n", centroid_steps / 2) + "y@0.10\nback\nmark\n" +
                           repeated("x@0.05\n", centroid_steps - centroid_steps / 2) +
                           "esc@3.00\ndown@1.00\nenter@0.50\nx@4.00\nx@4.00\n-@1.00\nback\nx@4.00\nmark\n");
    const std::string link = "?speed=2&keys=down+down+down+down+enter" + repeated("+x", centroid_steps) +
                             "+esc+down+enter+x+x+x";

    const KeyRecord from_file = read_key_file_record(key_file);
    const KeyRecord from_record = read_key_file_record(record);
    const QueryKeys from_link = keys_from_query(link);
    ASSERT_EQ(from_file.keys.size(), 1'000'000u);
    EXPECT_TRUE(from_record.keys == from_file.keys);
    EXPECT_EQ(from_record.marks, (std::vector<std::size_t>{5 + centroid_steps / 2, 1'000'000}));
    EXPECT_EQ(from_link.problem, "");
    EXPECT_TRUE(from_link.keys == from_file.keys);

    const ReplayedScreen replayed = replay_keys(from_file.keys, steered_program(Language::it));
    EXPECT_FALSE(replayed.program_ended);
    ASSERT_EQ(golden->pixels.size(), replayed.surface.pixels().size());
    EXPECT_TRUE(std::equal(golden->pixels.begin(), golden->pixels.end(), replayed.surface.pixels().begin()));
}

}  // namespace
}  // namespace veludra
