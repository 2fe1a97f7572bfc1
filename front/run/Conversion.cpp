#include "run/Conversion.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "VisibleText.h"
#include "avi/AviColourTags.h"
#include "avi/AviDuration.h"
#include "console/ConsoleHeader.h"
#include "console/ConsoleTerminal.h"
#include "console/ConsoleAnswer.h"
#include "encoder/EncoderProcess.h"
#include "encoder/QuietRun.h"
#include "encoder/RealEncoder.h"
#include "options/PictureRate.h"
#include "run/ConversionRefusal.h"
#include "run/EncoderCommand.h"
#include "run/RunOutcome.h"
#include "source/SourceProbe.h"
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
            [&output](const std::string &input) { return output.isSameFileAs(input); }, output.notAFileKind()};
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

// FFmpeg's messages and progress go to the view; a closing window
// (Windows) takes the partial along before the front goes.
EncoderSinks sinksFor(ConsoleView &view, const OutputFile &output)
{
    EncoderSinks sinks;
    sinks.options = [&view](const std::string &target) { return view.encoderOptions(target); };
    sinks.messages = [&view](const std::string &line, const MessageLine &message, char end) {
        view.takeMessage(line, message, end);
    };
    sinks.progress = [&view](const char *bytes, std::size_t count) {
        view.takeProgress(bytes, count);
    };
    sinks.windowClosing = [&output] { output.removePartial(); };
    return sinks;
}

} // namespace

Conversion::Conversion(int argc, char **argv)
    : m_arguments(programArguments(argc, argv))
    , m_program(argc > 0 ? argv[0] : nullptr)
{
}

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
    lookAtSource();
    translate();
    if (const std::optional<Ending> refused = refuseWithoutVideo())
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
void Conversion::lookAtSource()
{
    const std::string input = firstInputOf(m_arguments);
    m_source = probeSource(probeBeside(m_encoder), input);
    m_settings.source = m_source;
    if (m_settings.source && !outputFileOf(m_arguments).empty())
        lookAtFieldsIfUnsaid(m_encoder, input, *m_settings.source);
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

std::optional<Ending> Conversion::lockFolder()
{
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

// The question FFmpeg would ask, asked before anything is written: -n says
// no, -y yes. Nobody at the console, or no answer, means no.
bool Conversion::replaceAgreed() const
{
    if (hasOption(m_arguments, "-n"))
        return false;
    if (hasOption(m_arguments, "-y"))
        return true;
    if (!consoleCanAnswer())
        return false;
    writeToConsole("File '" + visibleText(m_output->path()) + "' already exists. Overwrite? [y/N] ");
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
    // The user sees the command as the program gave it.
    sayLine("Running: " + visibleText(shownCommand(m_encoder, arguments)));
    m_view->runStarting();
    const OutputFile &output = *m_output;
    const RunResult result =
        runInConsole(m_encoder, argumentsForFfmpeg(arguments, output.path(), output.partialPath()),
                     sinksFor(*m_view, output), m_lock->descriptor());
    m_view->runEnded(result.succeeded() && !result.interrupted && !result.report.stoppedByKey);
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
        placement = m_output->commit();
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
    }
    facts.aviEnding = formatForName(output.path()) == "avi";
    if (m_source)
        facts.sourceSeconds = m_source->durationSeconds;
    facts.exact = m_view && m_view->showsFullReport();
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
