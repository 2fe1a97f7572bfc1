// SPDX-License-Identifier: GPL-3.0-or-later
// Unit2: the settings dialog, class TForm2 (object name Form2), laid out in
// Unit2.ui. The main window (Unit1) owns it: it is made hidden right after
// the main window's first frame, and Image3Click shows it. RadioButton1 to
// RadioButton5 are presets 1 to 5 of the preset table (core/QualityPresets),
// ids 1 to 5 of one button group whose one handler (presetToggled) shows
// the chosen preset (the form places a RadioButtonN for every preset N);
// Label1 to Label4 are the chosen preset's four lines, RadioGroup1 the frame
// around the buttons, and SpeedButton1 is Use Settings (SpeedButton1Click),
// which Return and keypad Enter press too.
// As a native Wayland window it has a title bar of its own (TitleBar) above
// that layout.

#ifndef UNIT2_H
#define UNIT2_H

#include <memory>

#include <QDialog>

namespace Ui {
class TForm2;
}
class QButtonGroup;
class QLabel;
class QRadioButton;
class TitleBar;

// The settings dialog: one of the five quality presets, the four lines that
// describe it, and Use Settings, which makes it the job's encoder options.
// Created once and only hidden after use, so the choice stays for next time.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    QRadioButton *radioButton(int preset) const;
    QLabel *descriptionLine(int line) const;

protected:
    // Each showing asks again for a caption with no buttons, before the
    // window manager sees the window.
    void showEvent(QShowEvent *event) override;
    // Some window managers (openbox) offer to minimise it all the same, and
    // would take the handheld with it while the dialog holds it modal.
    void changeEvent(QEvent *event) override;
    // Once the window system has framed it, the frame is kept on the screen too.
    void moveEvent(QMoveEvent *event) override;
    // Return, and Enter on the keypad, press Use Settings: the button takes
    // no focus, so without this the keyboard could only leave with Escape.
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void FormCreate();
    // Whichever choice becomes the chosen one shows its preset.
    void presetToggled(int preset, bool chosen);
    void SpeedButton1Click();

private:
    void connectHandlers();
    void addTitleBarOfOurOwn();
    void showPreset(int preset);
    QMargins frameMargins() const;

    std::unique_ptr<Ui::TForm2> ui;
    QButtonGroup *Presets;
    TitleBar *m_titleBar = nullptr;  // only where Qt's own would offer to minimise
    bool m_frameKnown = false;
};

#endif
