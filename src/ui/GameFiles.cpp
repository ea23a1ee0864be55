/*
 * Opens, replays, saves and describes game records, and asks before an unsaved game is given up.
 * Open reads a file and StartReplay plays it apart from the current game; only ReplayDone hands
 * the result to the manager. The manager's player pointers serve as the identity of a game: the
 * loaded file, the comments, the result and the file state apply only while the players noted with
 * them are still there. CurrentGame merges the record with this kept data for saving and for
 * reviews.
 */
#include "GameFiles.h"

#include "ClockDisplay.h"
#include "MoveList.h"
#include "ReviewTexts.h"
#include "StatusTexts.h"
#include "engine/GTPVertex.h"
#include "game/SgfReader.h"
#include "game/SgfReview.h"
#include "game/SgfWriter.h"
#include "platform/FileDialog.h"
#include "platform/FloatText.h"
#include "platform/MainThread.h"
#include "platform/ProgramPath.h"
#include "platform/Shell.h"
#include "settings/Config.h"
#include "util/Tools.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

namespace {

std::string FolderOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

std::string FileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

} // namespace

TGameFiles::TGameFiles(TGoManager& manager, TEngineFactory engineFactory, QListWidget* moveList)
    : FManager(manager), FEngineFactory(std::move(engineFactory)), FMoveList(moveList),
      FFolder(QDir::homePath().toStdString()) {}

TGameFiles::~TGameFiles() = default;

std::string TGameFiles::ErrorText(const TSgfError& e) {
    return StatusTexts::SgfErrorText(e);
}

void TGameFiles::Tell(const std::string& text) const {
    Platform::ShowMessage(Platform::TMessageKind::Warning, "Kestrun", text);
}

void TGameFiles::Load() {
    // The question about the current game comes before the file dialog, so a cancel there spares
    // the user from choosing a file.
    if (Loading() || !MayDiscardGame())
        return;
    const std::string path =
        Platform::ChooseFile(Platform::TFileDialogKind::Open, StatusTexts::OpenGameTitle(), FFolder,
                             StatusTexts::SgfFileFilter());
    if (!path.empty())
        Open(path);
}

// The charset offered to the reader as its fallback beside an explicitly chosen one. Languages
// other than the two Chinese ones offer none.
std::string TGameFiles::LegacyCharset() {
    switch (StatusTexts::Language()) {
    case StatusTexts::TTextLanguage::SimplifiedChinese:
        return "GB18030";
    case StatusTexts::TTextLanguage::TraditionalChinese:
        return "Big5";
    default:
        return {};
    }
}

// Reads the same file under another charset, but only while its game is still the current one. The
// test for a null Black keeps two missing players from counting as a match.
void TGameFiles::Reopen(const std::string& charset) {
    if (!FLoadedPath.empty() && FManager.Black && FManager.Black == FLoadedBlack &&
        FManager.White == FLoadedWhite)
        Open(FLoadedPath, charset);
}

// Does not ask about an unsaved game itself; Load and OpenAsked put that question before they come
// here.
void TGameFiles::Open(const std::string& path, const std::string& charset) {
    if (Loading())
        return;
    const std::string failed = StatusTexts::CannotOpenText(FileNameOf(path));
    // Without a handler the user is told why the file cannot be opened. With one, the handler
    // decides, and its refusal ends the attempt without a further message.
    if (FManager.IsNetworkGame()) {
        if (!LeaveNetworkGame)
            Tell(failed + StatusTexts::NetworkGameRunningText());
        if (!LeaveNetworkGame || !LeaveNetworkGame())
            return;
    }
    FFolder = FolderOf(path);
    TSgfGame game;
    TSgfReadOptions options{charset, LegacyCharset()};
    if (TSgfError e = TSgfReader::ReadFile(path, game, options)) {
        Tell(failed + ErrorText(e));
        return;
    }
    // Clears a step left over from a variation whose replay failed, so that this file is not moved
    // to it.
    FShowAfterLoad = 0;
    StartReplay(game, path);
}

void TGameFiles::OpenAsked(const std::string& path) {
    if (!Loading() && MayDiscardGame())
        Open(path);
}

void TGameFiles::StartReplay(const TSgfGame& game, const std::string& path) {
    // The replay's referee goes on as the game's: its conversation is in the console
    // with the game's engines.
    FReplay = std::make_unique<TSgfReplay>(
        [factory = FEngineFactory, transcripts = FManager.SharedTranscripts()]() -> TGoPlayer* {
            // The lambda holds its own copies of the factory and the transcripts, and so does not
            // reach back into this object when the replay asks for a referee. A missing factory
            // gives a null player.
            TGoPlayer* player = factory ? factory() : nullptr;
            if (player)
                player->Transcripts = transcripts;
            return player;
        });
    // The handler, the path and the game are all in place before Start, because ReplayDone relies
    // on them.
    FReplay->OnDone = [this](TSgfReplay*) { ReplayDone(); };
    FReplayPath = path;
    FReplayed = game;
    if (!FReplay->Start(game)) {
        // The error is copied out before the replay it is read from is destroyed.
        const TSgfError e = FReplay->Error();
        FReplay.reset();
        Tell(StatusTexts::CannotOpenText(FileNameOf(path)) + ErrorText(e));
    }
}

std::string TGameFiles::Comment(int step) const {
    return TSgfReview(CurrentGame()).Comment(step);
}

std::vector<std::string> TGameFiles::NextMoves(int step) const {
    std::vector<std::string> lines;
    for (const TSgfNextMove& next : TSgfReview(CurrentGame()).NextMoves(step))
        lines.push_back(ReviewTexts::NextMoveLine(next.Move, next.SetUp));
    return lines;
}

void TGameFiles::SetComment(int step, const std::string& text) {
    if (step < 1 || FManager.State == StateNoGame)
        return;
    // Another black player means another game, so the comments of the earlier one are dropped
    // before the new one is stored.
    if (FCommentsBlack != FManager.Black) {
        FComments.clear();
        FCommentsBlack = FManager.Black;
    }
    // Keys run one below the steps: the comment on step 3 is stored under 2.
    FComments[step - 1] = text;
}

void TGameFiles::ChooseVariation(int step, int index) {
    if (Loading() || FManager.IsNetworkGame())
        return;
    // Taken from the running game and not from the file, so moves played since loading are in the
    // tree the variation is chosen from.
    const TSgfGame current = CurrentGame();
    std::shared_ptr<TSgfTree> tree = TSgfReview(current).WithVariation(step, index);
    if (!tree)
        return;
    TSgfGame game;
    // FromTree is handed only the tree, so the charset is carried over beside it.
    game.Charset = current.Charset;
    if (TSgfError e = TSgfReader::FromTree(std::move(tree), game)) {
        Tell(StatusTexts::CannotOpenText(FileNameOf(FLoadedPath)) + ErrorText(e));
        return;
    }
    // The comments written so far are in the tree now.
    FShowAfterLoad = step + 1;
    // The step to show is set before the replay starts, as ReplayDone reads it at the end: a
    // choice at step 5 shows step 6. The path stays that of the loaded file.
    StartReplay(game, FLoadedPath);
}

void TGameFiles::ReplayDone() {
    // The replay is dropped once this handler is done with it.
    std::unique_ptr<TSgfReplay> replay = std::move(FReplay);
    const std::string failed = StatusTexts::CannotOpenText(FileNameOf(FReplayPath));
    if (replay->Error()) {
        Tell(failed + ErrorText(replay->Error()));
        return;
    }
    if (FManager.IsNetworkGame()) { // one started while the file was replayed
        Tell(failed + StatusTexts::NetworkGameRunningText());
        return;
    }
    // Until this call succeeds the current game is untouched, so the failures above and here leave
    // it running.
    if (!FManager.LoadRecord(replay->Settings(), replay->Steps(), replay->TakeReferee())) {
        Tell(failed + ErrorText({TSgfErrorKind::RefereeFailed, {}, 0, {}}));
        return;
    }
    // The loaded game and its players are noted before KeepFileState, which compares against them
    // to take over the file's names and result. OnLoaded comes after both, so its handler sees
    // Info and CurrentGame in their final state.
    FLoaded = std::move(FReplayed);
    FLoadedPath = FReplayPath;
    FComments.clear();
    FCommentsBlack = FManager.Black;
    FLoadedBlack = FManager.Black;
    FLoadedWhite = FManager.White;
    KeepFileState(FReplayPath);
    if (OnLoaded)
        OnLoaded();
    if (FMoveList) {
        FMoveList->clear();
        const TGameRecorder& record = FManager.Recorder();
        // Step 1 is the starting position, so moves begin at step 2.
        for (int k = 2; k <= record.Count(); ++k) {
            const TPlayStep* step = record.GetStep(k);
            if (step->SetUp)
                MoveList::AppendSetUp(FMoveList);
            else
                MoveList::Append(FMoveList, step->Colour, IsPass(step->Point),
                                 PointToVertex(step->Point));
        }
        MoveList::MarkCurrent(FMoveList, record.Current());
    }
    if (FShowAfterLoad > 0) {
        // Navigate takes a distance, not a step: from step 40 to step 6 it is given -34.
        FManager.Navigate(FShowAfterLoad - FManager.Recorder().Current(), false);
        FShowAfterLoad = 0;
    }
}

// Stores the result in SGF form, tied to the current black player. The score is seen from Black:
// 3.5 becomes B+3.5 and -3.5 becomes W+3.5. After a count, 0 is a draw and is written "0";
// uncounted, it leaves the result empty, as do endings not listed here.
void TGameFiles::GameEnded(int kind, double score) {
    FResultBlack = FManager.Black;
    FResult.clear();
    if (kind == GameOverWhiteWinsByResignation)
        FResult = "W+R";
    else if (kind == GameOverBlackWinsByResignation)
        FResult = "B+R";
    else if (kind == GameOverWhiteWinsOnTime)
        FResult = "W+T";
    else if (kind == GameOverBlackWinsOnTime)
        FResult = "B+T";
    else if (kind == GameOverByPasses && FManager.Count.Counted)
        FResult = score == 0 ? "0"
                             : (score > 0 ? "B+" : "W+") +
                                   Platform::FloatToText(score > 0 ? score : -score);
    else if (kind == GameOverByPasses && score != 0) // 0: no estimate to go by
        FResult = (score > 0 ? "B+" : "W+") + Platform::FloatToText(score > 0 ? score : -score);
}

// A name the player object carries wins over the settings. A kind that is neither engine nor local
// human, and has no such name, gives an empty string.
std::string TGameFiles::PlayerName(const TGoPlayer* player, const TPlayerSettings& settings) const {
    if (player && !player->PlayerName.empty())
        return player->PlayerName; // the peer's name
    if (settings.Kind == KindEngine)
        return "GNU Go level " + std::to_string(settings.Level);
    if (settings.Kind == KindLocalHuman)
        return TConfig().GetUserName();
    return {};
}

TSgfGame TGameFiles::CurrentGame() const {
    TSgfGame game = SgfGameFromRecord(FManager.Recorder(), FManager.GameSettings);
    const std::string version = GetFileVersionText(Platform::ProgramFilePath(), false);
    game.Application = version.empty() ? "Kestrun" : "Kestrun:" + version;
    FillPlayersAndResult(game);
    return game;
}

// Adds what the recorder does not know. CurrentGame, Info, KeepFileState and HasUnsavedGame all go
// through here, so a game is compared with its saved state on equal terms.
void TGameFiles::FillPlayersAndResult(TSgfGame& game) const {
    game.BlackName = PlayerName(FManager.Black, FManager.GameSettings.Black);
    game.WhiteName = PlayerName(FManager.White, FManager.GameSettings.White);
    game.Date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const bool loaded =
        FManager.Black && FManager.Black == FLoadedBlack && FManager.White == FLoadedWhite;
    if (loaded) {
        // Written through the file's tree: nothing of the file is lost.
        game.Tree = FLoaded.Tree;
        game.StartNode = FLoaded.StartNode;
        game.MoveNodes = FLoaded.MoveNodes;
        game.Charset = FLoaded.Charset;
        // The game goes on under the names and the date of its file.
        game.BlackName = FLoaded.BlackName;
        game.WhiteName = FLoaded.WhiteName;
        if (!FLoaded.Date.empty())
            game.Date = FLoaded.Date;
    }
    // Tested apart from the loaded file, because a game that never came from a file can have
    // comments too.
    if (FManager.Black && FManager.Black == FCommentsBlack)
        game.Comments = FComments;
    // A result reached in this game goes before the file's. The player test keeps out the result
    // of an earlier game.
    if (FManager.State == StateGameOver && FManager.Black == FResultBlack) {
        game.Result = FResult;
    } else if (loaded) {
        // The file's result holds while its moves are all the record has.
        // (A set-up is told by the file as it is, by the record as what changed.)
        auto played = [](std::vector<TSgfMove> moves) {
            std::erase_if(moves, [](const TSgfMove& m) { return IsPass(m.Point); });
            return moves;
        };
        // Passes are left out on both sides, so a record that differs from the file only by passes
        // keeps the file's result, while one more stone played drops it.
        std::vector<TSgfMove> read = played(FLoaded.Moves);
        if (played(game.Moves) == read)
            game.Result = FLoaded.Result;
    }
}

TGameInfo TGameFiles::Info() const {
    TGameInfo info;
    if (FManager.State == StateNoGame)
        return info;
    TSgfGame game = SgfGameFromRecord(FManager.Recorder(), FManager.GameSettings);
    FillPlayersAndResult(game);
    info.BlackName = game.BlackName;
    info.WhiteName = game.WhiteName;
    info.Result = game.Result;
    // Ranks are known only from a loaded file, so other games leave them empty.
    if (FManager.Black && FManager.Black == FLoadedBlack && FManager.White == FLoadedWhite) {
        info.BlackRank = FLoaded.BlackRank;
        info.WhiteRank = FLoaded.WhiteRank;
    }
    // Set for a new game as well once it has been saved, since KeepFileState runs after saving and
    // loading alike.
    if (PlaysFileGame())
        info.FileName = FFileName;
    return info;
}

std::string TGameFiles::RecordedClockText() const {
    const bool loaded =
        FManager.Black && FManager.Black == FLoadedBlack && FManager.White == FLoadedWhite;
    if (!loaded || !FLoaded.Time.Timed() || FLoaded.TimesLeft.empty())
        return {};
    // Each side's last reading at or before the step shown.
    const TClockReading* sides[2] = {nullptr, nullptr};
    const TGameRecorder& record = FManager.Recorder();
    // Walks back from the step shown and stops when both sides have a reading. Set-ups and untimed
    // steps are passed over, and step 1 is not looked at. The first reading met for a side is its
    // latest, so later finds do not replace it.
    for (int k = record.Current(); k >= 2 && !(sides[0] && sides[1]); --k)
        if (const TPlayStep* step = record.GetStep(k); step && step->Timed && !step->SetUp)
            if (const int side = step->Colour == ::Black ? 0 : 1; !sides[side])
                sides[side] = &step->ClockAfter;
    // A side without a reading is still null here and is shown with its starting time.
    return ClockDisplay::RecordedText(FLoaded.Time, sides[0], sides[1]);
}

bool TGameFiles::PlaysFileGame() const {
    return !FFileName.empty() && FManager.Black && FManager.Black == FFileBlack &&
           FManager.White == FFileWhite;
}

// Notes the moves and result as the file has them, for HasUnsavedGame to compare with later. It
// runs after a load or a successful write, when the game and the file agree.
void TGameFiles::KeepFileState(const std::string& path) {
    FFileName = FileNameOf(path);
    FFileBlack = FManager.Black;
    FFileWhite = FManager.White;
    TSgfGame game = SgfGameFromRecord(FManager.Recorder(), FManager.GameSettings);
    FillPlayersAndResult(game);
    FFileMoves = game.Moves;
    FFileResult = game.Result;
}

void TGameFiles::NewGameStarted() {
    // A file still being replayed gives way to the game started meanwhile: its late
    // answers go nowhere, and it does not replace that game when it is done.
    FReplay.reset();
    // With the name empty PlaysFileGame is false, so the new game counts as unsaved from its first
    // move on.
    FFileName.clear();
    FFileBlack = FFileWhite = nullptr;
    FFileMoves.clear();
    FFileResult.clear();
}

bool TGameFiles::HasUnsavedGame() const {
    if (FManager.State == StateNoGame || FManager.Recorder().Count() < 2)
        return false; // no move played: nothing a file would keep
    TSgfGame game = SgfGameFromRecord(FManager.Recorder(), FManager.GameSettings);
    FillPlayersAndResult(game);
    // A game belonging to no file is unsaved as such; one that has a file is unsaved when its
    // moves or result have changed since.
    return !PlaysFileGame() || game.Moves != FFileMoves || game.Result != FFileResult;
}

bool TGameFiles::MayDiscardGame() {
    if (!HasUnsavedGame())
        return true;
    switch (Platform::AskYesNoCancel(ReviewTexts::DiscardQuestionTitle(),
                                     ReviewTexts::DiscardQuestion())) {
    // Yes lets the game go only if it was really saved: a cancelled dialog or a failed write keeps
    // it.
    case Platform::TAnswer::Yes:
        return Save();
    case Platform::TAnswer::No:
        return true;
    case Platform::TAnswer::Cancel:
        break;
    }
    return false;
}

bool TGameFiles::SaveTo(const std::string& path) {
    // Saved right after the last pass, the game's result is still being counted: it is
    // waited for, the window served meanwhile, but not for ever; without it the file
    // has no result.
    if (FManager.ResultPending())
        Platform::TMainThread::ProcessUntil([this] { return !FManager.ResultPending(); },
                                            ResultWait);
    // CurrentGame is built after the wait, so a result that arrived meanwhile is written.
    if (TSgfError e = TSgfWriter::WriteFile(path, CurrentGame())) {
        Tell(StatusTexts::CannotSaveText(FileNameOf(path)) + ErrorText(e));
        return false;
    }
    // Reached only after a successful write; a failed one leaves the old file state, and the game
    // still counts as unsaved.
    KeepFileState(path);
    if (OnSaved)
        OnSaved();
    return true;
}

bool TGameFiles::Save() {
    if (FManager.State == StateNoGame) {
        Tell(StatusTexts::NothingToSaveText());
        return false;
    }
    // The suggested name is the time down to the minute, in the folder last used.
    const std::string suggested =
        FFolder + "/" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmm").toStdString() +
        ".sgf";
    const std::string path =
        Platform::ChooseFile(Platform::TFileDialogKind::Save, StatusTexts::SaveGameTitle(),
                             suggested, StatusTexts::SgfFileFilter());
    if (path.empty())
        return false;
    // The folder is remembered before writing, so the next dialog opens there even if this write
    // fails.
    FFolder = FolderOf(path);
    return SaveTo(path);
}
