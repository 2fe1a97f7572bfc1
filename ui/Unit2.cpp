#include "Unit2.h"

#include <array>

#include "ConversionJob.h"
#include "ProgramFont.h"
#include "QualityPresets.h"
#include "ToolCaption.h"

TForm2::TForm2(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    ui.setupUi(this);
    setFont(programFont());
    setFixedSize(size());
    // uic gives a top-level form only its size; the position in the form
    // file would be lost, so the designed place is set here.
    move(253, 150);
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);

    for (int preset = 1; preset <= PresetCount; ++preset)
        radioButton(preset)->setText(QString::fromStdString(qualityPreset(preset).caption));

    connectHandlers();
    FormCreate();
}

void TForm2::showEvent(QShowEvent *event)
{
    askForToolCaption(this);
    QDialog::showEvent(event);
}

QRadioButton *TForm2::radioButton(int preset) const
{
    const std::array<QRadioButton *, PresetCount> buttons = {
        ui.RadioButton1, ui.RadioButton2, ui.RadioButton3, ui.RadioButton4, ui.RadioButton5};
    return buttons.at(std::size_t(preset - 1));
}

QLabel *TForm2::descriptionLine(int line) const
{
    const std::array<QLabel *, 4> labels = {ui.Label1, ui.Label2, ui.Label3, ui.Label4};
    return labels.at(std::size_t(line - 1));
}

// A radio button's handler runs whenever it becomes the chosen one, whether
// the user or the program chose it.
void TForm2::connectHandlers()
{
    using Handler = void (TForm2::*)();
    const std::array<Handler, PresetCount> handlers = {
        &TForm2::RadioButton1Click, &TForm2::RadioButton2Click, &TForm2::RadioButton3Click,
        &TForm2::RadioButton4Click, &TForm2::RadioButton5Click};
    for (int preset = 1; preset <= PresetCount; ++preset) {
        const Handler handler = handlers.at(std::size_t(preset - 1));
        connect(radioButton(preset), &QRadioButton::toggled, this, [this, handler](bool chosen) {
            if (chosen)
                (this->*handler)();
        });
    }
    connect(ui.SpeedButton1, &QPushButton::clicked, this, &TForm2::SpeedButton1Click);
}

void TForm2::FormCreate()
{
    radioButton(DefaultPreset)->setChecked(true);
}

void TForm2::RadioButton1Click() { showPreset(1); }
void TForm2::RadioButton2Click() { showPreset(2); }
void TForm2::RadioButton3Click() { showPreset(3); }
void TForm2::RadioButton4Click() { showPreset(4); }
void TForm2::RadioButton5Click() { showPreset(5); }

void TForm2::showPreset(int preset)
{
    for (int line = 1; line <= 4; ++line) {
        QLabel *label = descriptionLine(line);
        label->setText(QString::fromStdString(qualityPreset(preset).lines.at(std::size_t(line - 1))));
        label->adjustSize();
    }
}

void TForm2::SpeedButton1Click()
{
    for (int preset = 1; preset <= PresetCount; ++preset) {
        if (radioButton(preset)->isChecked()) {
            Job().EncoderOptions = qualityPreset(preset).options;
            reject();  // hides the dialog and ends its modal loop; the caller ignores how
            return;
        }
    }
}
