/*
 * Keeps one attempt at a time: Begin opens it, Add and Decided fill it in, and End closes it, then
 * writes it to a file, keeps it in memory, or both. Add, Decided and End do nothing unless an
 * attempt is open.
 */
#include "gameplay/run_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/logger.h"

namespace game {

void RunLog::Begin(rules::RunRecord header) {
    current_ = {};
    current_.run = std::move(header);
    decided_ = false;
    open_ = true;
}

void RunLog::Add(const rules::Move& move) {
    if (!open_)
        return;
    current_.run.moves.push_back(move);
    // Figures taken before this move no longer hold, so End uses its own unless Decided comes
    // again.
    decided_ = false;
}

void RunLog::Decided(const rules::Figures& figures) {
    if (!open_)
        return;
    current_.game = figures;
    decided_ = true;
}

void RunLog::End(const rules::Figures& figures) {
    if (!open_)
        return;
    open_ = false;
    if (!decided_)
        current_.game = figures;
    // Counted without a folder too; a cancelled attempt never gets here and takes no number.
    ++written_;
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        char name[64];
        std::snprintf(name, sizeof name, "%03d-%s-%d.txt", written_,
                      rules::ModeName(current_.run.setup.mode), current_.run.setup.level);
        const std::string path = (std::filesystem::path(folder) / name).string();
        const rules::Figures& f = current_.game;
        std::ofstream out(path, std::ios::trunc);
        out << rules::WriteRun(current_.run) << "# the game: "
            << (f.end == rules::End::Won    ? "won"
                : f.end == rules::End::Lost ? "lost"
                                            : "not ended")
            << ", score " << f.score << ", " << int(f.stars) << " stars, combo x2 " << f.x2
            << " x3 " << f.x3 << " x4 " << f.x4 << "\n";
        if (!out)
            engine::Logger::Warning("the run could not be written to ", path);
    }
    // Moved out last, because the file above is written from it.
    if (keep)
        attempts.push_back(std::move(current_));
}

}  // namespace game
