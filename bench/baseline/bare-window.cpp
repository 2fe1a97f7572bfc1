// SPDX-License-Identifier: GPL-3.0-or-later
// Usage: bare-window PICTURE [TEXT]
// The least a Qt 6 program can do to look like the main window: one
// frameless 466x289 window showing one picture. The program's start-up and
// memory are measured against this. With TEXT it also shows one line of
// text, which makes Qt load its font database (fontconfig): that share of
// the program's start-up is then visible on its own.
#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QLabel window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setPixmap(QPixmap(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString()));
    window.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    window.setFixedSize(466, 289);
    if (argc > 2) {
        auto *text = new QLabel(QString::fromLocal8Bit(argv[2]), &window);
        text->setGeometry(120, 200, 228, 13);
    }
    window.show();
    return QApplication::exec();
}
