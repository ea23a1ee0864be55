// Readers of single answers, the engine launcher's among them: the score is a finite
// number, the position the launcher builds from GNU Go's stone lists reads back from the
// board text it writes, vertices stay on the board or are the pass point, and a vertex
// list names points of the board only.
#include "FuzzInput.h"

#include "engine/GTPAnswers.h"
#include "engine/GTPVertex.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string sizeAnswer = input.Field();
    const std::string black = input.Field();
    const std::string white = input.Field();
    const std::string rest = input.Rest();

    FUZZ_CHECK(std::isfinite(ReadScore(rest)));
    ReadBoard(rest);
    const std::vector<TPoint> listed = ReadVertexList(rest);
    FUZZ_CHECK(listed.size() <= MaxBoardSize * MaxBoardSize);
    for (TPoint p : listed)
        FUZZ_CHECK(IsOnBoard(p, MaxBoardSize));
    for (int i = -1; i < 4; ++i) {
        GetWord(rest, i);
        GetWord(rest, i, true);
    }
    const TPoint point = VertexToPoint(rest);
    FUZZ_CHECK(point == PassPoint || !IsPass(point));
    if (point != PassPoint)
        FUZZ_CHECK(VertexToPoint(PointToVertex(point)) == point);

    int boardSize = 0;
    if (const auto position = ReadListedPosition(sizeAnswer, black, white, boardSize)) {
        FUZZ_CHECK(boardSize >= 1 && boardSize <= MaxBoardSize);
        const TBoardPosition back = ReadBoard(WriteBoard(*position, boardSize));
        for (int r = 1; r <= boardSize; ++r)
            for (int c = 1; c <= boardSize; ++c)
                FUZZ_CHECK(back.At(r, c).Stone == position->At(r, c).Stone);
    }
    return 0;
}
