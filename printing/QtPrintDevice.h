// The printing device over Qt's printer: a system printer chosen in the print dialog, or
// "Print to File", which writes a PDF. Text is measured and drawn with the printer's own
// font metrics at its resolution.
//
// A PDF ("Print to File") is drawn on Qt's PDF writer over the program's safe-file
// routine (ArchivoSeguro): every write is checked, and the file takes the chosen name
// only when the report is complete and on the disk, so a full disk, a failed, stopped or
// abandoned report, or a killed program never leaves half a file in place of a good one.
// Orientation changes inside a job turn the next sheet of the same document (a second
// job would overwrite the file).
#pragma once

#include "printing/PrintDevice.h"

#include <QFont>
#include <QPainter>
#include <memory>

class QPdfWriter;
class QPrinter;
class SalidaPdf;

class QtPrintDevice : public PrintDevice {
public:
    QtPrintDevice();
    ~QtPrintDevice() override;

    bool available() const override;
    QString name() const override;
    QSize pageSize() const override;
    QSize physicalSize() const override;
    QPoint printingOffset() const override;
    int resolutionX() const override;
    int resolutionY() const override;
    bool landscape() const override;
    void setLandscape(bool on) override;
    int copies() const override;
    void setCopies(int n) override;
    void beginJob(const QString &title) override;
    void newSheet() override;
    void endJob() override;
    void abortJob() override;
    void setFont(const QFont &font) override;
    int textWidth(const QString &text) const override;
    int textHeight(const QString &text) const override;
    void drawText(QPoint at, const QString &text, const QColor &background, const QRect *clip) override;
    void drawRect(const QRect &rect, int penWidth, const QColor &penColor, const QColor *fill) override;
    void drawLine(QPoint from, QPoint to, int penWidth, const QColor &penColor) override;
    QPrinter *qprinter() override { return printer_.get(); }
    void printerChanged() override;

private:
    void startDocument();
    void dropFile();
    // Throws the error of a PDF write that failed: the report stops at once.
    void checkFile() const;

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QFont font_;
    bool inJob_ = false;
    // While a PDF is being written: the file the user chose, the file being written and
    // the writer drawing on it (the painter's device instead of the printer).
    QString target_;
    std::unique_ptr<SalidaPdf> file_;
    std::unique_ptr<QPdfWriter> pdf_;
};
