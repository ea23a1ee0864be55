#include "GameFiles.h"

#include "MoveList.h"
#include "StatusTexts.h"
#include "engine/GTPVertex.h"
#include "game/SgfReader.h"
#include "game/SgfReview.h"
#include "game/SgfWriter.h"
#include "platform/FileDialog.h"
#include "platform/FloatText.h"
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
    if (Loading())
        return;
    const std::string path =
        Platform::ChooseFile(Platform::TFileDialogKind::Open, StatusTexts::OpenGameTitle(), FFolder,
                             StatusTexts::SgfFileFilter());
    if (!path.empty())
        Open(path);
}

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

void TGameFiles::Reopen(const std::string& charset) {
    if (!FLoadedPath.empty() && FManager.Black && FManager.Black == FLoadedBlack &&
        FManager.White == FLoadedWhite)
        Open(FLoadedPath, charset);
}

void TGameFiles::Open(const std::string& path, const std::string& charset) {
    if (Loading())
        return;
    const std::string failed = StatusTexts::CannotOpenText(FileNameOf(path));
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
    FShowAfterLoad = 0;
    StartReplay(game, path);
}

void TGameFiles::StartReplay(const TSgfGame& game, const std::string& path) {
    FReplay = std::make_unique<TSgfReplay>(FEngineFactory);
    FReplay->OnDone = [this](TSgfReplay*) { ReplayDone(); };
    FReplayPath = path;
    FReplayed = game;
    if (!FReplay->Start(game)) {
        const TSgfError e = FReplay->Error();
        FReplay.reset();
        Tell(StatusTexts::CannotOpenText(FileNameOf(path)) + ErrorText(e));
    }
}

std::string TGameFiles::Comment(int step) const {
    return TSgfReview(CurrentGame()).Comment(step);
}

std::vector<std::string> TGameFiles::NextMoves(int step) const {
    return TSgfReview(CurrentGame()).NextMoves(step);
}

void TGameFiles::SetComment(int step, const std::string& text) {
    if (step < 1 || FManager.State == StateNoGame)
        return;
    if (FCommentsBlack != FManager.Black) {
        FComments.clear();
        FCommentsBlack = FManager.Black;
    }
    FComments[step - 1] = text;
}

void TGameFiles::ChooseVariation(int step, int index) {
    if (Loading() || FManager.IsNetworkGame())
        return;
    const TSgfGame current = CurrentGame();
    std::shared_ptr<TSgfTree> tree = TSgfReview(current).WithVariation(step, index);
    if (!tree)
        return;
    TSgfGame game;
    game.Charset = current.Charset;
    if (TSgfError e = TSgfReader::FromTree(std::move(tree), game)) {
        Tell(StatusTexts::CannotOpenText(FileNameOf(FLoadedPath)) + ErrorText(e));
        return;
    }
    // The comments written so far are in the tree now.
    FShowAfterLoad = step + 1;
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
    if (!FManager.LoadRecord(replay->Settings(), replay->Steps())) {
        Tell(failed + ErrorText({TSgfErrorKind::RefereeFailed, {}, 0, {}}));
        return;
    }
    FLoaded = std::move(FReplayed);
    FLoadedPath = FReplayPath;
    FComments.clear();
    FCommentsBlack = FManager.Black;
    FLoadedBlack = FManager.Black;
    FLoadedWhite = FManager.White;
    if (OnLoaded)
        OnLoaded();
    if (FMoveList) {
        FMoveList->clear();
        const TGameRecorder& record = FManager.Recorder();
        for (int k = 2; k <= record.Count(); ++k) {
            const TPlayStep* step = record.GetStep(k);
            MoveList::Append(FMoveList, step->Colour, IsPass(step->Point),
                             PointToVertex(step->Point));
        }
        FMoveList->scrollToBottom();
    }
    if (FShowAfterLoad > 0) {
        FManager.Navigate(FShowAfterLoad - FManager.Recorder().Current(), false);
        FShowAfterLoad = 0;
    }
}

void TGameFiles::GameEnded(int kind, double score) {
    FResultBlack = FManager.Black;
    FResult.clear();
    if (kind == GameOverWhiteWinsByResignation)
        FResult = "W+R";
    else if (kind == GameOverBlackWinsByResignation)
        FResult = "B+R";
    else if (kind == GameOverByPasses && score != 0) // 0: no estimate to go by
        FResult = (score > 0 ? "B+" : "W+") + Platform::FloatToText(score > 0 ? score : -score);
}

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
    if (FManager.Black && FManager.Black == FCommentsBlack)
        game.Comments = FComments;
    if (FManager.State == StateGameOver && FManager.Black == FResultBlack) {
        game.Result = FResult;
    } else if (loaded) {
        // The file's result holds while its moves are all the record has.
        std::vector<TSgfMove> played = game.Moves;
        std::erase_if(played, [](const TSgfMove& m) { return IsPass(m.Point); });
        std::vector<TSgfMove> read = FLoaded.Moves;
        std::erase_if(read, [](const TSgfMove& m) { return IsPass(m.Point); });
        if (played == read)
            game.Result = FLoaded.Result;
    }
    return game;
}

bool TGameFiles::SaveTo(const std::string& path) {
    if (TSgfError e = TSgfWriter::WriteFile(path, CurrentGame())) {
        Tell(StatusTexts::CannotSaveText(FileNameOf(path)) + ErrorText(e));
        return false;
    }
    return true;
}

void TGameFiles::Save() {
    if (FManager.State == StateNoGame) {
        Tell(StatusTexts::NothingToSaveText());
        return;
    }
    const std::string suggested =
        FFolder + "/" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmm").toStdString() +
        ".sgf";
    const std::string path =
        Platform::ChooseFile(Platform::TFileDialogKind::Save, StatusTexts::SaveGameTitle(),
                             suggested, StatusTexts::SgfFileFilter());
    if (path.empty())
        return;
    FFolder = FolderOf(path);
    SaveTo(path);
}
