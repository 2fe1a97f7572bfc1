// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"
#include "DroppedVideo.h"
#include "IconTips.h"
#include "ProgramFont.h"
#include "ScreenPlacement.h"
#include "TOpenDialog.h"
#include "Unit2.h"
#include "ui_Unit1.h"

namespace {

ConsoleLauncher &consoleLauncher()
{
    static ConsoleLauncher launcher;
    return launcher;
}

QString nativePath(const std::string &path)
{
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

// Each terminal that was tried, and the first line it said, which the
// launcher has already made safe to show.
QString terminalsTried(const std::vector<TerminalAttempt> &attempts)
{
    QStringList lines;
    for (const TerminalAttempt &attempt : attempts) {
        const QString said = QString::fromLocal8Bit(attempt.said.c_str());
        QString what;
        switch (attempt.outcome) {
        case TerminalAttempt::CouldNotStart:
            what = TForm1::tr("could not be started: %1").arg(said);
            break;
        case TerminalAttempt::Failed:
            what = said.isEmpty()
                       ? TForm1::tr("ended with status %1 and said nothing").arg(attempt.exitStatus)
                       : TForm1::tr("ended with status %1 and said: %2")
                             .arg(attempt.exitStatus)
                             .arg(said);
            break;
        case TerminalAttempt::EndedWithoutConsole:
            what = said.isEmpty()
                       ? TForm1::tr("ended without opening the console")
                       : TForm1::tr("ended without opening the console and said: %1").arg(said);
            break;
        case TerminalAttempt::NoConsoleInTime:
            what =
                said.isEmpty()
                    ? TForm1::tr("opened no console in time and was ended")
                    : TForm1::tr("opened no console in time and was ended; it said: %1").arg(said);
            break;
        }
        lines << nativePath(attempt.terminal) + QStringLiteral(" ") + what;
    }
    return lines.join(QStringLiteral("\n\n"));
}

QString launchFailure(const LaunchResult &result)
{
    const QString path = nativePath(result.encoderPath);
    const QString reason = QString::fromLocal8Bit(result.detail.c_str());
    switch (result.status) {
    case LaunchResult::EncoderNotFound:
        return TForm1::tr("The encoder was not found:\n%1\n\nPut FFmpeg there, or start the "
                          "program from the folder that holds it.")
            .arg(path);
    case LaunchResult::EncoderNotAProgram:
        return TForm1::tr("The encoder is not a program:\n%1").arg(path);
    case LaunchResult::EncoderNotExecutable:
        return TForm1::tr("The encoder is not executable:\n%1\n\n%2").arg(path, reason);
    case LaunchResult::EncoderIsFfmpegItself:
        // The front lies beside the program, installed or built.
        return TForm1::tr(
                   "The encoder in the work folder is FFmpeg itself:\n%1\n\nFFmpeg does not take "
                   "the options this program gives, so it was not started. The encoder front "
                   "installed with the program translates them and runs FFmpeg: put it, or a link "
                   "to it, in that place:\n%2\n\nThe front runs the FFmpeg named in the "
                   "environment variable VEXOR_FFMPEG, or else the one on PATH.")
            .arg(path, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()
                                                + QStringLiteral("/ffmpeg")));
    case LaunchResult::StartFailed:
        return TForm1::tr("The encoder could not be started:\n%1\n\n%2").arg(path, reason);
    case LaunchResult::NoTerminal:
        return TForm1::tr(
                   "No terminal window could be opened to show the conversion, so it was not "
                   "started.\n\nLooked for: %1\n\nInstall one of them, for example with:\n"
                   "sudo apt-get install xterm")
            .arg(reason);
    case LaunchResult::TerminalsFailed:
        return TForm1::tr(
                   "No terminal window could be opened to show the conversion, so it was not "
                   "started.\n\n%1")
            .arg(terminalsTried(result.terminalsTried));
    case LaunchResult::EncoderReady:
    case LaunchResult::Started:
        break;
    }
    return {};
}

}  // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TForm1>())
    , OpenDialog1(new TOpenDialog(this))
    , m_launcher(&consoleLauncher())
{
    ui->setupUi(this);
    setFont(programFont());
    setFixedSize(size());
    // uic gives a top-level form only its size; the position in the form
    // file would be lost, so the designed place is set here, moved inside a
    // screen too small for it at the scale in use.
    moveInsideScreen(this, QPoint(224, 145), QMargins());
    setAcceptDrops(true);

    connectHandlers();
    applyShape();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::connectHandlers()
{
    connect(ui->Image1, &TImage::mouseDown, this, &TForm1::Image1MouseDown);
    connect(ui->Image1, &TImage::mouseMove, this, &TForm1::Image1MouseMove);
    connect(ui->Image1, &TImage::mouseUp, this, &TForm1::Image1MouseUp);
    connect(ui->Image2, &TImage::clicked, this, &TForm1::Image2Click);
    connect(ui->Image3, &TImage::clicked, this, &TForm1::Image3Click);
    connect(ui->Image4, &TImage::clicked, this, &TForm1::Image4Click);
    connect(ui->Image5, &TImage::clicked, this, &TForm1::Image5Click);
    connect(this, &TForm1::firstFrameDrawn, this, &TForm1::finishStartUp);
}

// The icon and the settings dialog wait for the first frame, which does not
// need them; both are there long before a hand can reach the icon.
void TForm1::finishStartUp()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    settingsDialog();
}

TForm2 *TForm1::settingsDialog()
{
    if (!Form2)
        Form2 = new TForm2(this);  // a child: hidden, and destroyed with the main window
    return Form2;
}

// What is white in the pictures is see-through: their transparency and
// their shapes are baked in. X11 cuts the window to the shape (and the
// opaque window under it costs less to start than one with an alpha
// channel); Wayland has no shapes, so there the window is drawn with alpha
// and the shape only says where it takes the pointer. The shape has to be in
// place before the window is first shown, or X11 may only apply it later.
// The captions lie on the screen's blue and change nothing in it.
void TForm1::applyShape()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        setAutoFillBackground(true);
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    QRegion shape;
    for (const TImage *image : findChildren<TImage *>(Qt::FindDirectChildrenOnly))
        shape += image->pictureShape().translated(image->pos());
    setMask(shape);
}

// The folder's bytes as the system gives them: a name that is not valid
// text would not survive a QString.
void TForm1::FormCreate()
{
    std::error_code error;
    Job().WorkFolder = std::filesystem::current_path(error).string();
    describeChoices();
}

void TForm1::chooseVideo(const QString &video)
{
    OpenDialog1->setFileName(video);
    Job().InputFile = QFile::encodeName(video).toStdString();
    describeChoices();
}

// The pictures stay as they are; what is chosen is told on pointing at an
// icon, and to screen readers by the icon's name.
void TForm1::describeChoices()
{
    const IconTips tips = iconTips(Job());
    const std::pair<QWidget *, QString> icons[] = {{ui->Image2, tips.openVideo},
                                                   {ui->Image3, tips.videoSettings},
                                                   {ui->Image4, tips.convertVideo}};
    for (const auto &[icon, tip] : icons) {
        icon->setToolTip(tip);
        icon->setAccessibleName(tip);
    }
}

void TForm1::Image1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    // Wayland lets no window place itself; the compositor moves it for us.
    if (QGuiApplication::platformName() == QLatin1String("wayland") && windowHandle()
        && windowHandle()->startSystemMove())
        return;
    m_dragOrigin = QPoint(x, y);
    m_dragging = true;
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!m_dragging)
        return;
    // Two moves of their own, the left edge and then the top edge, as the
    // window was designed to move: the window manager sees both steps.
    move(this->x() + x - m_dragOrigin.x(), this->y());
    move(this->x(), this->y() + y - m_dragOrigin.y());
}

void TForm1::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    m_dragging = false;
}

void TForm1::Image2Click()
{
    if (OpenDialog1->Execute())
        chooseVideo(OpenDialog1->FileName());
}

void TForm1::Image3Click()
{
    settingsDialog()->exec();  // the result tells nothing: Use Settings has done its work
    describeChoices();
}

// Opening a terminal takes a moment, and a failing one up to a few seconds:
// that waiting is done on a thread of the pool, with the job as it is now,
// and the window stays free for the user.
void TForm1::Image4Click()
{
    Launcher *launcher = m_launcher;
    const ConversionJob job = Job();
    // A missing encoder is told at once; Convert looks again when it starts.
    const LaunchResult check = checkEncoder(encoderPath(job.WorkFolder));
    if (check.status != LaunchResult::EncoderReady) {
        convertEnded(check);
        return;
    }
    auto *watcher = new QFutureWatcher<LaunchResult>(this);
    connect(watcher, &QFutureWatcher<LaunchResult>::finished, this, [this, watcher] {
        watcher->deleteLater();
        convertEnded(watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run(&m_launches, [launcher, job] { return Convert(job, *launcher); }));
}

void TForm1::convertEnded(const LaunchResult &result)
{
    if (!result.started())
        QMessageBox::warning(this, tr("Convert Video"), launchFailure(result));
    emit convertHandled();
}

void TForm1::Image5Click()
{
    // A started encoder is a process of its own and goes on.
    QCoreApplication::quit();
}

// Dropping a video file on the handheld chooses it as Open Video does; what
// is not one local file is refused while it is dragged.
void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedVideo(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QString video = droppedVideo(event->mimeData());
    if (video.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    chooseVideo(video);
}

void TForm1::paintEvent(QPaintEvent *)
{
    if (m_firstFrameDrawn)
        return;
    m_firstFrameDrawn = true;
    // Queued: it runs once this frame has gone to the screen.
    QMetaObject::invokeMethod(this, &TForm1::firstFrameDrawn, Qt::QueuedConnection);
}
