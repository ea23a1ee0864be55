// Game record files from anywhere: any bytes read or fail with a reason; a game read is
// written back with its whole tree, and what was written reads back as the same game
// and writes the same text again; written without its tree, its main line reads back.
#include "FuzzInput.h"

#include "game/SgfReader.h"
#include "game/SgfReview.h"
#include "game/SgfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    static const char* const charsets[] = {"", "GB18030", "Big5", "Shift_JIS", "UTF-16"};
    TSgfReadOptions options;
    options.LegacyCharset = input.Byte() % 2 ? "GB18030" : "Big5";
    options.Charset = charsets[input.Byte() % 5];
    TSgfGame game;
    if (TSgfReader::Read(input.Rest(), game, options))
        return 0;
    FUZZ_CHECK(game.Tree && game.MoveNodes.size() == game.Moves.size());
    const TSgfReview review(game);
    for (int step = 1; step <= static_cast<int>(game.Moves.size()) + 1 && step < 50; ++step) {
        review.Comment(step);
        review.NextMoves(step);
    }
    const std::string written = TSgfWriter::Write(game);
    TSgfGame again;
    FUZZ_CHECK(!TSgfReader::Read(written, again));
    FUZZ_CHECK(again.Moves == game.Moves);
    FUZZ_CHECK(again.BoardSize == game.BoardSize);
    FUZZ_CHECK(again.HandicapStones == game.HandicapStones);
    FUZZ_CHECK(again.WhiteStones == game.WhiteStones);
    FUZZ_CHECK(again.Tree->Nodes.size() == game.Tree->Nodes.size());
    FUZZ_CHECK(TSgfWriter::Write(again) == written);
    // Written without its tree, the main line (set-ups after the first move too) and the
    // times left read back the same.
    TSgfGame plain = game;
    plain.Tree.reset();
    TSgfGame fromPlain;
    FUZZ_CHECK(!TSgfReader::Read(TSgfWriter::Write(plain), fromPlain));
    FUZZ_CHECK(fromPlain.Moves == game.Moves);
    for (const TSgfMove& move : game.Moves)
        if (move.SetUp)
            PositionAfterSetUp({}, game.BoardSize, move);
    return 0;
}
