// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/Conversion.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "VisibleText.h"
#include "avi/AviColourTags.h"
#include "avi/AviDuration.h"
#include "avi/AviVideoBytes.h"
#include "avi/AviWhole.h"
#include "console/ConsoleHeader.h"
#include "console/ConsoleTerminal.h"
#include "console/ConsoleAnswer.h"
#include "encoder/EncoderProcess.h"
#include "encoder/QuietRun.h"
#include "encoder/RealEncoder.h"
#include "options/PictureRate.h"
#include "run/ConversionRefusal.h"
#include "run/EncoderCommand.h"
#include "run/RateNote.h"
#include "run/RunOutcome.h"
#include "run/SoundApart.h"
#include "source/SourceProbe.h"
#include "files/LinkWalk.h"
#include "system/StopSignals.h"
#include "system/SystemStrings.h"

namespace {

// Set for the real FFmpeg and anything it starts: if the front ever finds
// itself started with it, a copy of the front was taken for FFmpeg.
constexpr const char *RunningMarker = "VEXOR_FRONT_RUNNING";

// A name in full, as the header shows it.
std::string fullName(const std::string &name)
{
    std::error_code error;
    const std::filesystem::path full =
        std::filesystem::absolute(std::filesystem::u8path(name), error);
    return error ? name : full.lexically_normal().u8string();
}

// The source's name in full when it is a file; a device or a stream's
// address as it was given.
std::string sourceName(const std::string &name)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(name), error) ? fullName(name)
                                                                                  : name;
}

// Whether this FFmpeg's encoder makes a picture at all.
bool encoderWorks(const std::string &program, const std::string &encoder)
{
    return runsQuietly(program, encoderCheckArguments(encoder));
}

// The output as the refusals look at it.
OutputLook lookOf(const OutputFile &output)
{
    return {output.path(), output.isNotAFile(),
            [&output](const std::string &input) { return output.isSameFileAs(input); },
            output.notAFileKind()};
}

// A refusal that speaks of the output.
Refusal refusalFor(Refusal::Reason reason, const OutputFile &output)
{
    Refusal refusal;
    refusal.reason = reason;
    refusal.output = visibleText(output.path());
    refusal.existedBefore = output.existedBefore();
    return refusal;
}

// FFmpeg's messages and progress go to the view, the open source named as
// the user named it; a closing window (Windows) takes the partial along
// before the front goes.
EncoderSinks sinksFor(ConsoleView &view, const OutputFile &output, const std::string &readPath,
                      const std::string &source)
{
    EncoderSinks sinks;
    sinks.options = [&view](const std::string &target) { return view.encoderOptions(target); };
    sinks.messages = [&view, readPath, source](const std::string &line, const MessageLine &message,
                                               char end) {
        MessageLine named = message;
        named.text = withSourceNamed(message.text, readPath, source);
        view.takeMessage(withSourceNamed(line, readPath, source), named, end);
    };
    sinks.progress = [&view](const char *bytes, std::size_t count) {
        view.takeProgress(bytes, count);
    };
    sinks.windowClosing = [&output] { output.removePartial(); };
    return sinks;
}

}  // namespace

Conversion::Conversion(int argc, char **argv)
    : m_arguments(programArguments(argc, argv))
    , m_program(argc > 0 ? argv[0] : nullptr)
{}

int Conversion::run()
{
#ifdef SIGPIPE
    // A console that went away must not end the front before it has
    // cleaned up; FFmpeg gets the default back.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    catchStopSignals();
    if (const std::optional<Ending> refused = findEncoder())
        return endWith(*refused);
    if (const std::optional<Ending> refused = lookAtSource())
        return endWith(*refused);
    translate();
    if (const std::optional<Ending> refused = refuseWithoutVideo())
        return endWith(*refused);
    if (const std::optional<Ending> refused = refuseNoVideoSource())
        return endWith(*refused);
    if (const std::optional<Ending> refused = lockFolder())
        return endWith(*refused);
    if (const std::optional<Ending> refused = refuseOrAsk())
        return endWith(*refused);
    if (stopSignalReceived() != 0)
        return endWith(stoppedBeforeStart());
    // The fallback's command asks for the same picture rate.
    m_view.emplace(!m_outputPath.empty(), m_source ? m_source->durationSeconds : std::nullopt,
                   consoleCanAnswer(), pictureRateOf(m_command.arguments));
    const RunResult result = runEncoder(m_command.arguments);
    return finish(fallBack(result));
}

std::optional<Ending> Conversion::findEncoder()
{
    if (environmentVariable(RunningMarker)) {
        Refusal refusal;
        refusal.reason = Refusal::StartedByItself;
        refusal.other = RealEncoderVariable;
        return endingOf(refusal);
    }
    const RealEncoderSearch search = findRealEncoder(frontExecutablePath(m_program));
    if (!search.found()) {
        Refusal refusal;
        refusal.reason = Refusal::NoEncoder;
        refusal.problem = search.problem;
        return endingOf(refusal);
    }
    m_encoder = search.path;
    setEnvironmentVariable(RunningMarker, "1");
    return std::nullopt;
}

// What the translation fits the picture and sound to: the source's facts,
// with its fields looked at when its stream does not say, for a conversion.
// The source is opened here, once, and everything after reads that file.
std::optional<Ending> Conversion::lookAtSource()
{
    m_sourceFile.emplace(firstInputOf(m_arguments));
    if (const std::optional<Ending> refused = refuseUntrustedLink(m_sourceFile->untrustedLink()))
        return refused;
    const std::string &input = m_sourceFile->readPath();
    const std::string probe = probeBeside(m_encoder);
    m_sourceProbed = !probe.empty() && isRegularFile(input);
    m_source = probeSource(probe, input);
    m_settings.source = m_source;
    if (m_settings.source && !outputFileOf(m_arguments).empty())
        lookAtFieldsIfUnsaid(m_encoder, input, *m_settings.source);
    return std::nullopt;
}

void Conversion::translate()
{
    m_settings.xvidEncoder = PreferredXvidEncoder;
    m_settings.canAskBeforeOverwrite = consoleCanAnswer();
    m_command = translateClassicCommand(m_arguments, m_settings);
    m_outputPath = outputFileOf(m_command.arguments);
}

// Looked at before the folder is locked: with no video chosen, there is
// nothing to wait for.
std::optional<Ending> Conversion::refuseWithoutVideo()
{
    if (m_outputPath.empty() || !choosesNoVideo(m_arguments))
        return std::nullopt;
    const OutputFile output(m_outputPath);
    return endingOf(*refusalOf(m_arguments, lookOf(output)));
}

// Looked at before the folder is locked and before the question: a file
// that is no video is refused in plain words, with nothing asked or written.
std::optional<Ending> Conversion::refuseNoVideoSource() const
{
    if (m_outputPath.empty())
        return std::nullopt;
    if (const std::optional<Refusal> refusal =
            noVideoRefusalOf(m_arguments, m_sourceProbed, m_source))
        return endingOf(*refusal);
    return std::nullopt;
}

std::optional<Ending> Conversion::lockFolder()
{
    // Not even its folder is locked through a link another user planted.
    if (const std::optional<Ending> refused = refuseUntrustedLink(untrustedLinkIn(m_outputPath)))
        return refused;
    // A linked output.avi is replaced in its target's folder, so that is the
    // folder to lock.
    m_lockedFor = OutputFile::targetOf(m_outputPath);
    m_lock.emplace(m_lockedFor, [this] {
        sayLine("Another conversion into this folder is running, or waiting for an answer in its "
                "console window; waiting for it to finish...");
    });
    // Looked at once the folder is ours: an earlier conversion may have
    // just written it.
    m_output.emplace(m_outputPath);
    if (m_lock->stopped())
        return stoppedBeforeStart();
    if (!m_lock->problem().empty())
        sayLine("The folder of " + visibleText(m_lockedFor) + " cannot be locked ("
                + m_lock->problem()
                + "): another conversion into it at the same time would not wait for this one.");
    return std::nullopt;
}

std::optional<Ending> Conversion::refuseOrAsk()
{
    if (m_outputPath.empty())
        return std::nullopt;
    // Planted while the folder was waited for.
    if (const std::optional<Ending> refused = refuseUntrustedLink(m_output->untrustedLink()))
        return refused;
    if (const std::optional<Refusal> refusal = refusalOf(m_arguments, lookOf(*m_output)))
        return endingOf(*refusal);
    if (m_output->target() != m_lockedFor)
        return endingOf(refusalFor(Refusal::ChangedWhileWaiting, *m_output));
    showHeader();
    if (m_output->existedBefore() && !replaceAgreed()) {
        if (stopSignalReceived() != 0)
            return stoppedBeforeStart();
        return endingOf(refusalFor(Refusal::LeftInPlace, *m_output));
    }
    return makePartial();
}

std::optional<Ending> Conversion::refuseUntrustedLink(const std::string &link) const
{
    if (link.empty())
        return std::nullopt;
    Refusal refusal;
    refusal.reason = Refusal::UntrustedLink;
    refusal.other = visibleText(link);
    return endingOf(refusal);
}

// The question FFmpeg would ask, asked before anything is written: -n says
// no, -y yes. Nobody at the console, or no answer, means no. When the
// output is a link, the question names the file that would be replaced.
bool Conversion::replaceAgreed() const
{
    if (hasOption(m_arguments, "-n"))
        return false;
    if (hasOption(m_arguments, "-y"))
        return true;
    if (!consoleCanAnswer())
        return false;
    writeToConsole(
        overwriteQuestion(visibleText(m_output->path()), visibleText(m_output->target())));
    std::string answer;
    return readAnswer(answer) && (answer[0] == 'y' || answer[0] == 'Y');
}

std::optional<Ending> Conversion::makePartial()
{
    const std::string problem = m_output->createPartial();
    if (!m_output->cleanupProblem().empty())
        sayLine("What this run leaves if it is killed cannot be cleaned up by a later one: "
                + visibleText(m_output->cleanupProblem()) + ".");
    if (problem.empty())
        return std::nullopt;
    Refusal refusal = refusalFor(Refusal::NoPartial, *m_output);
    refusal.other = visibleText(m_output->target());
    refusal.problem = problem;
    return endingOf(refusal);
}

RunResult Conversion::runEncoder(const std::vector<std::string> &arguments)
{
    const SourceFacts *facts = m_source ? &*m_source : nullptr;
    std::optional<SoundPipe> soundPipe;
    if (SoundEncodedApart)
        soundPipe.emplace();
    const std::string soundInput =
        soundPipe && soundPipe->isOpen() ? soundPipe->readingName() : std::string();
    const std::optional<SoundApartRun> shownApart = soundApart(arguments, facts, soundInput);
    // The user sees the command as the program gave it; in two when it runs
    // in two.
    sayLine("Running: "
            + visibleText(shownApart ? shownSoundApart(shownCommand(m_encoder, shownApart->sound),
                                                       shownCommand(m_encoder, shownApart->picture),
                                                       soundPipe->reading())
                                     : shownCommand(m_encoder, arguments)));
    m_view->runStarting();
    const OutputFile &output = *m_output;
    const std::string source = firstInputOf(m_arguments);
    const std::string &readPath = m_sourceFile->readPath();
    const std::vector<std::string> run = withInputRead(
        argumentsForFfmpeg(arguments, output.path(), output.partialPath()), source, readPath);
    const std::optional<SoundApartRun> apart =
        shownApart ? soundApart(run, facts, soundInput) : std::nullopt;
    RunResult result = runInConsole(
        m_encoder, apart ? apart->picture : run, sinksFor(*m_view, output, readPath, source),
        m_lock->descriptor(), apart ? apart->sound : std::vector<std::string>{},
        soundPipe ? &*soundPipe : nullptr);
    if (result.soundFailed)
        result.soundProblem = visibleText(withSourceNamed(result.soundProblem, readPath, source));
    m_view->runEnded(result.succeeded() && !result.interrupted && !result.report.stoppedByKey
                     && !result.report.writeFailed);
    return result;
}

// Checking for the encoder up front would cost a second FFmpeg start on
// every conversion; after a failure it costs nothing that matters. The
// second run writes into the same partial, from its start.
RunResult Conversion::fallBack(const RunResult &result)
{
    TranslationSettings fallback = m_settings;
    fallback.xvidEncoder = FallbackXvidEncoder;
    if (!fallbackMayHelp(result, m_command.xvidRequested)
        || encoderWorks(m_encoder, m_settings.xvidEncoder)
        || !encoderWorks(m_encoder, fallback.xvidEncoder))
        return result;
    sayLine(fallbackLine(m_settings.xvidEncoder, fallback.xvidEncoder));
    return runEncoder(translateClassicOptions(m_arguments, fallback));
}

int Conversion::finish(const RunResult &result)
{
    const RunFacts facts = withOutputFacts(factsOfRun(result));
    Placement placement;
    if (keepsWhatWasWritten(facts)) {
        // The colours the front's filters made, said in the stream. A stream
        // that cannot say them at its own size is left exactly as FFmpeg
        // wrote it.
        if (m_command.colourTags && !m_output->partialPath().empty())
            tagAviColours(m_output->partialPath(), *m_command.colourTags);
        // A stop after the yes keeps the user's file: they agreed to a
        // conversion in its place, not to a part of one.
        placement = m_output->commit(facts.stop == RunStop::Finished);
    } else {
        m_output->removePartial();
    }
    const Ending ending = endingOf(facts, placement);
    return endWith(ending, stateOf(facts, ending));
}

RunFacts Conversion::withOutputName(RunFacts facts) const
{
    facts.output = visibleText(m_output->path());
    facts.existedBefore = m_output->existedBefore();
    return facts;
}

RunFacts Conversion::withOutputFacts(RunFacts facts) const
{
    facts = withOutputName(facts);
    const OutputFile &output = *m_output;
    if (!output.partialPath().empty()) {
        facts.writtenBytes = output.partialSize();
        facts.partialWritten = output.partialWasOpened();
        facts.writtenSeconds = aviDurationSeconds(output.partialPath());
        facts.videoBytes = aviVideoBytes(output.partialPath());
    }
    facts.askedVideoKilobits = kilobitsOf(lastValueOf(m_command.arguments, {"-b:v"}));
    facts.aviEnding = formatForName(output.path()) == "avi";
    // Looked at before the partial takes any name: FFmpeg's exit status
    // alone does not tell that its file was finished.
    if (facts.partialWritten && facts.aviEnding)
        facts.partialWhole = aviIsWhole(output.partialPath());
    if (m_source) {
        facts.sourceSeconds = m_source->durationSeconds;
        facts.sourceHasVideo = m_source->hasVideo;
    }
    facts.exact = m_view && m_view->showsFullReport();
    if (m_view)
        facts.convertedSeconds = m_view->convertedSeconds();
    return facts;
}

// A stop at the question or while waiting for the folder.
Ending Conversion::stoppedBeforeStart()
{
    // The terminal shows a Ctrl+C as "^C" where the cursor is.
    if (consoleCanAnswer())
        sayLine("");
    RunFacts facts;
    facts.stop = RunStop::StoppedBeforeStart;
    facts.status = stopSignalReceived();
    return endingOf(withOutputName(facts), {});
}

void Conversion::showHeader()
{
    const std::string source = sourceName(firstInputOf(m_arguments));
    for (const std::string &line :
         consoleHeader(source, m_source, fullName(m_output->path()), m_command.arguments))
        sayLine(line);
}

void Conversion::sayLine(const std::string &line)
{
    if (m_view)
        m_view->endLastLine();
    writeToConsole(line + "\n");
}

int Conversion::endWith(const Ending &ending, RunState state)
{
    if (m_view)
        m_view->conclude(state);
    sayLine(ending.line);
    return ending.exitStatus;
}
