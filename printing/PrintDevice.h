// The printing device the report printer draws on: page geometry, orientation, copies,
// the print job and its sheets, text measurement and the few drawing primitives reports
// use. Everything is in device pixels, with (0, 0) at the top-left corner of the
// printable area.
//
// Two implementations: QtPrintDevice (a QPrinter; real printers through the system
// print dialog, or a PDF file) and RecordingPrintDevice (keeps every sheet and what was
// drawn on it, for tests). The report printer itself (TPrinterObj) knows only this
// interface.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;

class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    // False when there is no output at all (no printer and no file printer).
    virtual bool available() const = 0;
    // The printer's name, for messages.
    virtual QString name() const = 0;
    // The printable area's size, the whole sheet's size and the unprintable strip at the
    // left and top, all in pixels of the current orientation.
    virtual QSize pageSize() const = 0;
    virtual QSize physicalSize() const = 0;
    virtual QPoint printingOffset() const = 0;
    // Pixels per inch across and down.
    virtual int resolutionX() const = 0;
    virtual int resolutionY() const = 0;

    virtual bool landscape() const = 0;
    // Outside a job: the orientation of the next job. Inside one: the orientation of
    // the next sheet (the sheet being drawn keeps its own).
    virtual void setLandscape(bool on) = 0;
    virtual int copies() const = 0;
    virtual void setCopies(int n) = 0;

    // A print job: begin, sheets, end. Nothing reaches the printer (or the file) before
    // the first sheet, so a job ended without any sheet produces no output. endJob()
    // throws AppError when the output could not be completed; abortJob() drops whatever
    // the job produced and never throws.
    virtual void beginJob(const QString &title) = 0;
    virtual void newSheet() = 0;
    virtual void endJob() = 0;
    virtual void abortJob() = 0;

    // Text: measured and drawn in the current font. Text is drawn with its top-left
    // corner at `at`, on a box of `background` as high as the font and as wide as the
    // text; with a clip rectangle nothing is drawn outside it.
    virtual void setFont(const QFont &font) = 0;
    virtual int textWidth(const QString &text) const = 0;
    virtual int textHeight(const QString &text) const = 0;
    virtual void drawText(QPoint at, const QString &text, const QColor &background, const QRect *clip) = 0;

    // A rectangle from rect.left() to rect.right() inclusive, outlined with a pen of
    // `penWidth` pixels in `penColor`, filled with `fill` when given.
    virtual void drawRect(const QRect &rect, int penWidth, const QColor &penColor, const QColor *fill) = 0;
    virtual void drawLine(QPoint from, QPoint to, int penWidth, const QColor &penColor) = 0;

    // The Qt printer behind the device, for the system print dialog; null when there
    // is none (the recording device).
    virtual QPrinter *qprinter() { return nullptr; }
    // Called after the print dialog was confirmed: the user may have chosen another
    // printer or a file.
    virtual void printerChanged() {}
};
