// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExpectedJob.h"

#include <QLabel>
#include <QRadioButton>

#include "ConversionJob.h"
#include "RecordingLauncher.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

// Keeps the test's own model of the conversion job and compares it with the real one.
// confirmPreset() and convert() apply the effect of a click to the model, while other members are
// set directly by the test driver. differences() then reads the global job, both forms and the
// recording launcher, and changes none of them. The shown() helpers only quote values for its
// messages.
QString shown(const std::string &text)
{
    return '"' + QString::fromStdString(text) + '"';
}

QString shown(const std::vector<std::string> &arguments)
{
    QStringList each;
    for (const std::string &argument : arguments)
        each << shown(argument);
    return '{' + each.join(", ") + '}';
}

}  // namespace

// Choosing a radio button changes selectedPreset alone. The options follow only here, so after
// leaving the dialog with Escape the two may belong to different presets.
void ExpectedJob::confirmPreset()
{
    encoderOptions = qualityPreset(selectedPreset).options;
}

// Written out here rather than taken from the program's own command builder.
void ExpectedJob::convert()
{
    const std::string encoder = workFolder + "/ffmpeg";
    const std::string output = workFolder + "/output.avi";
    // The paths are quoted and the options are not, giving "W/ffmpeg" -i "in.mp4" options
    // "W/output.avi" for a work folder W.
    commands.push_back('"' + encoder + "\" -i \"" + inputFile + "\" " + encoderOptions + " \""
                       + output + '"');
    std::vector<std::string> arguments{encoder, "-i", inputFile};
    // Runs of spaces yield no empty arguments: "-a  1" becomes -a and 1. Quotes are not
    // interpreted, so an option value containing a space would be split.
    for (const QString &word :
         QString::fromStdString(encoderOptions).split(' ', Qt::SkipEmptyParts))
        arguments.push_back(word.toStdString());
    arguments.push_back(output);
    // Pushed together with the text above, so index i means the same command in both lists.
    // differences() checks only the length of commands and relies on this.
    argumentLists.push_back(arguments);
}

QStringList ExpectedJob::differences(const TForm1 &form1, const TForm2 &form2,
                                     const RecordingLauncher &launcher) const
{
    QStringList found;
    const ConversionJob &job = Job();
    if (job.WorkFolder != workFolder)
        found << "work folder is " + shown(job.WorkFolder) + ", expected " + shown(workFolder);
    if (job.InputFile != inputFile)
        found << "input file is " + shown(job.InputFile) + ", expected " + shown(inputFile);
    if (job.EncoderOptions != encoderOptions)
        found << "encoder options are " + shown(job.EncoderOptions) + ", expected "
                     + shown(encoderOptions);

    // Checks every button, not just the expected one. If 2 is chosen where 1 is expected, both
    // presets are reported.
    for (int preset = 1; preset <= PresetCount; ++preset) {
        if (form2.radioButton(preset)->isChecked() != (preset == selectedPreset))
            found << QStringLiteral(
                         "preset %1 is %2 in the settings dialog, expected preset %3 chosen")
                         .arg(preset)
                         .arg(form2.radioButton(preset)->isChecked() ? "chosen" : "not chosen")
                         .arg(selectedPreset);
    }
    const QualityPreset &selected = qualityPreset(selectedPreset);
    for (int line = 1; line <= 4; ++line) {
        const QString text = form2.descriptionLine(line)->text();
        const std::string &expected = selected.lines.at(std::size_t(line - 1));
        if (text.toStdString() != expected)
            found << QStringLiteral("description line %1 reads \"%2\", expected %3")
                         .arg(line)
                         .arg(text, shown(expected));
    }

    // The sizes must match before the loop below may index both lists with i; otherwise only the
    // counts are reported.
    if (launcher.commands.size() != commands.size()) {
        found << QStringLiteral("the launcher got %1 commands, expected %2")
                     .arg(launcher.commands.size())
                     .arg(commands.size());
    } else {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (launcher.commands[i].text != commands[i])
                found << QStringLiteral("command %1 is %2, expected %3")
                             .arg(i + 1)
                             .arg(shown(launcher.commands[i].text), shown(commands[i]));
            // Compared apart from the text, since a correct command line can still come with
            // wrongly divided arguments.
            if (launcher.commands[i].arguments != argumentLists[i])
                found << QStringLiteral("command %1 has the arguments %2, expected %3")
                             .arg(i + 1)
                             .arg(shown(launcher.commands[i].arguments), shown(argumentLists[i]));
        }
    }

    if (form1.pos() != mainWindowPosition)
        found << QStringLiteral("the main window is at %1,%2, expected %3,%4")
                     .arg(form1.pos().x())
                     .arg(form1.pos().y())
                     .arg(mainWindowPosition.x())
                     .arg(mainWindowPosition.y());
    return found;
}
