/*
 * Builds the ledger's look from three parts kept here: a Qt style sheet, a light palette and a
 * fixed CJK font. attachSkin applies them to the application in a set order, and skinStyleSheet
 * and skinFont return the same sheet and font that it applies. The palette repeats the sheet's
 * dark text colour and blue accent, so widgets the sheet does not name match those it does.
 */
#include "common/ui/skin.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace {

// A clean light desktop look: white surfaces on a pale blue-grey ground, one blue accent.
constexpr const char *StyleSheet = R"QSS(
QLineEdit {
    lineedit-password-character: 42;
    border: 1px solid #b8c4d2;
    border-radius: 3px;
    padding: 2px 4px;
    background: #ffffff;
    selection-background-color: #2f76d2;
}
QLineEdit:focus, QComboBox:focus {
    border-color: #2f76d2;
}
QLineEdit:disabled {
    background: #eef1f5;
    color: #8a94a3;
}
QComboBox {
    border: 1px solid #b8c4d2;
    border-radius: 3px;
    padding: 2px 4px;
    background: #ffffff;
}
QPushButton {
    border: 1px solid #9fb3cc;
    border-radius: 4px;
    padding: 3px 6px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e6edf6);
    color: #1f2d3d;
}
QPushButton:hover {
    border-color: #2f76d2;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dbe8f8);
}
QPushButton:pressed {
    background: #cfe0f5;
}
QPushButton:disabled {
    color: #9aa5b1;
    border-color: #ccd5df;
    background: #f0f3f7;
}
QToolBar#工具条_主操作栏 {
    border: none;
    border-bottom: 1px solid #c9d3df;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfe, stop:1 #e9eef5);
    spacing: 2px;
    padding: 2px 6px;
}
QToolBar#工具条_主操作栏 QToolButton {
    border: 1px solid transparent;
    border-radius: 4px;
    padding: 3px 6px;
    color: #1f2d3d;
}
/* A hovered button is only tinted: with a border it would pass for a pressed one. */
QToolBar#工具条_主操作栏 QToolButton:hover {
    background: #eef3f9;
}
QToolBar#工具条_主操作栏 QToolButton:checked {
    border-color: #2f76d2;
    background: #cfe1f8;
}
QToolBar#工具条_主操作栏 QToolButton:disabled {
    color: #9aa5b1;
}
QTabWidget::pane {
    border: 1px solid #c9d3df;
    background: #fbfcfe;
}
QTabBar::tab {
    padding: 4px 12px;
    border: 1px solid #c9d3df;
    border-bottom: none;
    background: #eef2f7;
}
QTabBar::tab:selected {
    background: #fbfcfe;
}
QGroupBox {
    border: 1px solid #c9d3df;
    border-radius: 4px;
    margin-top: 10px;
    background: #ffffff;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 4px;
    color: #2b4a6f;
}
QProgressBar {
    border: 1px solid #b8c4d2;
    border-radius: 3px;
    background: #ffffff;
    text-align: center;
    color: #1f2d3d;
}
QProgressBar::chunk {
    background: #5b9be6;
}
QHeaderView::section {
    background: #eef2f7;
    border: none;
    border-right: 1px solid #d5dde7;
    border-bottom: 1px solid #d5dde7;
    padding: 3px 6px;
}
QTableView, QListView, QListWidget {
    border: 1px solid #c9d3df;
    background: #ffffff;
    selection-background-color: #cfe2fa;
    selection-color: #10233a;
    gridline-color: #e3e8ef;
}
)QSS";

// Palette for the widgets and parts that the style sheet leaves unstyled; Window is the pale
// ground, Base the white of edits and views.
QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xf3, 0xf6, 0xfa));
    palette.setColor(QPalette::WindowText, QColor(0x1f, 0x2d, 0x3d));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf8, 0xfc));
    palette.setColor(QPalette::Text, QColor(0x1f, 0x2d, 0x3d));
    palette.setColor(QPalette::Button, QColor(0xf0, 0xf3, 0xf7));
    palette.setColor(QPalette::ButtonText, QColor(0x1f, 0x2d, 0x3d));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x76, 0xd2));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x2f, 0x76, 0xd2));
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xf2));
    palette.setColor(QPalette::ToolTipText, QColor(0x1f, 0x2d, 0x3d));
    // These set only the Disabled group, so they must follow the calls above: the two-argument
    // setColor changes every group and would overwrite them if it came later.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9a, 0xa5, 0xb1));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9a, 0xa5, 0xb1));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9a, 0xa5, 0xb1));
    return palette;
}

} // namespace

// Returns the pointer to the same static string on every call; it stays valid for the whole
// program.
const char *skinStyleSheet()
{
    return StyleSheet;
}

// If this family is not installed, QFont falls back to a substitute family.
QFont skinFont()
{
    // The CJK font that scripts/install-deps installs (fonts-noto-cjk): every window is laid out
    // for its metrics, so the ledger looks the same under any desktop.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(9);
    return font;
}

void attachSkin(QApplication &app)
{
    // If Fusion cannot be created, the current style stays and the palette, font and sheet are
    // still applied.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    // setStyle resets the application palette to the style's own, so the palette is set after the
    // style; the sheet comes last and overrides both for the widgets its selectors name.
    app.setPalette(lightPalette());
    QApplication::setFont(skinFont());
    // Decoded as UTF-8 because the toolbar selectors contain non-ASCII object names.
    app.setStyleSheet(QString::fromUtf8(StyleSheet));
}
