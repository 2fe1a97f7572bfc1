// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit2.h"

#include <array>

#include <QButtonGroup>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include "ConversionJob.h"
#include "ProgramFont.h"
#include "ScreenPlacement.h"
#include "QualityPresets.h"
#include "TitleBar.h"
#include "ToolCaption.h"
#include "ui_Unit2.h"

TForm2::TForm2(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(std::make_unique<Ui::TForm2>())
    , Presets(new QButtonGroup(this))
{
    ui->setupUi(this);
    setFont(programFont());
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        addTitleBarOfOurOwn();
    setFixedSize(size());
    // uic gives a top-level form only its size; the position in the form
    // file would be lost, so the designed place is set here.
    move(253, 150);
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);

    // The choices are the preset table's rows, each on the button the form
    // places for it (RadioButtonN for preset N), so that the layout stays
    // the designer's while the captions and numbers come from the table.
    // The group numbers the buttons by preset and keeps one of them chosen.
    for (const QualityPreset &preset : qualityPresets()) {
        const QString name = QStringLiteral("RadioButton%1").arg(preset.number);
        auto *button = findChild<QRadioButton *>(name, Qt::FindDirectChildrenOnly);
        if (!button)
            qFatal("The settings form has no %s for a preset of the table", qPrintable(name));
        button->setText(QString::fromStdString(preset.caption));
        Presets->addButton(button, preset.number);
    }

    connectHandlers();
    FormCreate();
}

TForm2::~TForm2() = default;

// Qt's Wayland title bar offers minimise and maximise to every window. A
// minimised dialog could not be brought back from here, as Wayland tells a
// program nothing of it, and would leave the handheld waiting on it; so the
// dialog goes without Qt's title bar and shows one of its own, with the
// designed layout moved down below it.
void TForm2::addTitleBarOfOurOwn()
{
    setWindowFlag(Qt::FramelessWindowHint);
    m_titleBar = new TitleBar(this);
    const int barHeight = m_titleBar->sizeHint().height();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_titleBar)
            child->move(child->pos() + QPoint(0, barHeight));
    }
    resize(width(), height() + barHeight);
    m_titleBar->setGeometry(0, 0, width(), barHeight);
}

void TForm2::showEvent(QShowEvent *event)
{
    askForToolCaption(this);
    // Wholly on the screen at every showing. Until the window system has put
    // its frame around the dialog, the frame is taken to be a title bar, and
    // the place is checked again once the real frame is known.
    QMargins frame = frameMargins();
    m_frameKnown = !frame.isNull() || m_titleBar;
    if (!m_frameKnown)
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    moveInsideScreen(this, pos(), frame);
    QDialog::showEvent(event);
}

void TForm2::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    if (m_frameKnown || !isVisible() || frameMargins().isNull())
        return;
    m_frameKnown = true;
    moveInsideScreen(this, pos(), frameMargins());
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // The arrows choose a preset and leave the focus on it; Return is then
    // the keyboard's Use Settings. The button is not made the default one,
    // which some styles would draw with a frame the designed dialog lacks;
    // it is clicked instead, so its handler alone decides what is stored.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ui->SpeedButton1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QMargins TForm2::frameMargins() const
{
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void TForm2::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Shown again at once: the window manager brings back the handheld
        // it hid along with the dialog.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        activateWindow();
    }
}

QRadioButton *TForm2::radioButton(int preset) const
{
    return qobject_cast<QRadioButton *>(Presets->button(preset));
}

QLabel *TForm2::descriptionLine(int line) const
{
    const std::array<QLabel *, 4> labels = {ui->Label1, ui->Label2, ui->Label3, ui->Label4};
    return labels.at(std::size_t(line - 1));
}

void TForm2::connectHandlers()
{
    connect(Presets, &QButtonGroup::idToggled, this, &TForm2::presetToggled);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TForm2::SpeedButton1Click);
    if (m_titleBar)
        connect(m_titleBar->closeButton(), &QToolButton::clicked, this, &QDialog::reject);
}

// A radio button's handler runs whenever it becomes the chosen one, whether
// the user or the program chose it; the one it leaves calls nothing.
void TForm2::presetToggled(int preset, bool chosen)
{
    if (chosen)
        showPreset(preset);
}

void TForm2::FormCreate()
{
    radioButton(DefaultPreset)->setChecked(true);
}

void TForm2::showPreset(int preset)
{
    for (int line = 1; line <= 4; ++line) {
        QLabel *label = descriptionLine(line);
        label->setText(
            QString::fromStdString(qualityPreset(preset).lines.at(std::size_t(line - 1))));
        label->adjustSize();
    }
}

void TForm2::SpeedButton1Click()
{
    const int preset = Presets->checkedId();
    if (preset < 1)
        return;  // none chosen: the dialog stays open
    Job().EncoderOptions = qualityPreset(preset).options;
    reject();  // hides the dialog and ends its modal loop; the caller ignores how
}
