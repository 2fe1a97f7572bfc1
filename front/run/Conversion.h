// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONVERSION_H
#define CONVERSION_H

#include <optional>
#include <string>
#include <vector>

#include "console/ConsoleView.h"
#include "encoder/RunResult.h"
#include "files/FolderLock.h"
#include "files/OutputFile.h"
#include "options/ClassicOptions.h"
#include "run/RunEnding.h"
#include "source/SourceFacts.h"
#include "source/SourceFile.h"

// One run of the front, step by step: find the real FFmpeg, look at the
// source, translate the command, lock the output's folder, refuse what must
// not run, ask before replacing, make the partial, run FFmpeg, fall back to
// the other Xvid encoder, and finish with one last line.
class Conversion
{
public:
    Conversion(int argc, char **argv);

    // Runs every step; the front's exit status.
    int run();

    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;

private:
    // Each step: nothing when the run goes on, else how it ends.
    std::optional<Ending> findEncoder();
    std::optional<Ending> lookAtSource();
    void translate();
    std::optional<Ending> refuseWithoutVideo();
    std::optional<Ending> refuseNoVideoSource() const;
    std::optional<Ending> lockFolder();
    std::optional<Ending> refuseOrAsk();
    bool replaceAgreed() const;
    // Refuses when link, one found on the way to the source or the output,
    // is not empty.
    std::optional<Ending> refuseUntrustedLink(const std::string &link) const;
    std::optional<Ending> makePartial();
    RunResult runEncoder(const std::vector<std::string> &arguments);
    RunResult fallBack(const RunResult &result);
    int finish(const RunResult &result);

    // The output as the user named it, and whether it was there before.
    RunFacts withOutputName(RunFacts facts) const;
    // That, and what FFmpeg wrote, read from the partial itself.
    RunFacts withOutputFacts(RunFacts facts) const;
    Ending stoppedBeforeStart();
    void showHeader();

    // A line of the front's own, on stderr beside FFmpeg's: stdout may be
    // FFmpeg's output itself ("-").
    void sayLine(const std::string &line);
    // The front's last line, after the window's title has been set to how
    // the run ended; the exit status.
    int endWith(const Ending &ending, RunState state = RunState::Failed);

    const std::vector<std::string> m_arguments;
    const char *const m_program;
    std::string m_encoder;
    // The source, opened once; everything reads it through this.
    std::optional<SourceFile> m_sourceFile;
    std::optional<SourceFacts> m_source;
    // The source was a file given to FFprobe.
    bool m_sourceProbed = false;
    TranslationSettings m_settings;
    TranslatedCommand m_command;
    std::string m_outputPath;
    // The file a new video replaces, as it was before the wait for the lock.
    std::string m_lockedFor;
    // The folder is locked before the output is looked at, and unlocked
    // after the output is done with.
    std::optional<FolderLock> m_lock;
    std::optional<OutputFile> m_output;
    // The console of the conversion under way, once FFmpeg has been started.
    std::optional<ConsoleView> m_view;
};

#endif
