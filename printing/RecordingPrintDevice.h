// A printing device that prints nothing and remembers everything: each job, each sheet
// with its orientation, and every text (with its position, background and clip),
// rectangle and line drawn on it. Tests lay reports out on it and look at the result.
//
// Its geometry is set by the test (A4 at 254 pixels per inch by default, so a
// millimetre is ten pixels) and its text measures are simple and exact: every character
// is `charWidth(font)` wide and a line is `lineHeight(font)` high, both derived from the
// font's point size.
#pragma once

#include "printing/PrintDevice.h"

#include <QVector>

class RecordingPrintDevice : public PrintDevice {
public:
    struct Text {
        QPoint at;
        QString text;
        QColor background;
        bool clipped = false;
        QRect clip;
        QFont font;
    };
    struct Rect {
        QRect rect;
        int penWidth = 0;
        QColor penColor;
        bool filled = false;
        QColor fill;
    };
    struct Line {
        QPoint from, to;
        int penWidth = 0;
        QColor penColor;
    };
    struct Sheet {
        bool landscape = false;
        QVector<Text> texts;
        QVector<Rect> rects;
        QVector<Line> lines;
        // The texts in drawing order, for quick checks.
        QStringList strings() const;
        // The first text equal to `s`, or null.
        const Text *find(const QString &s) const;
    };
    struct Job {
        QString title;
        int copies = 1;
        bool ended = false;
        bool aborted = false;
        QVector<Sheet> sheets;
    };

    RecordingPrintDevice();

    // Geometry in portrait pixels; landscape swaps width and height (and the offsets).
    void setGeometry(QSize physical, QSize page, QPoint offset, int dpiX, int dpiY);
    void setAvailable(bool on) { available_ = on; }
    // The next endJob() throws AppError with this text (once).
    void failNextEnd(const QString &text) { failEnd_ = text; }
    // Starting sheet number `n` (1-based) of a job throws AppError with this text (once).
    void failOnSheet(int n, const QString &text) {
        failSheet_ = n;
        failSheetText_ = text;
    }

    const QVector<Job> &jobs() const { return jobs_; }
    const Job &lastJob() const { return jobs_.constLast(); }
    // Orientations set while no job was open, in order.
    const QVector<bool> &orientationChanges() const { return orientationChanges_; }
    // Drawing calls made outside a sheet (none, for a sound printer).
    int strayDrawings() const { return stray_; }

    static int charWidth(const QFont &font);
    static int lineHeight(const QFont &font);

    bool available() const override { return available_; }
    QString name() const override { return QStringLiteral("Recorder"); }
    QSize pageSize() const override;
    QSize physicalSize() const override;
    QPoint printingOffset() const override;
    int resolutionX() const override { return landscape_ ? dpiY_ : dpiX_; }
    int resolutionY() const override { return landscape_ ? dpiX_ : dpiY_; }
    bool landscape() const override { return landscape_; }
    void setLandscape(bool on) override;
    int copies() const override { return copies_; }
    void setCopies(int n) override { copies_ = n; }
    void beginJob(const QString &title) override;
    void newSheet() override;
    void endJob() override;
    void abortJob() override;
    void setFont(const QFont &font) override { font_ = font; }
    int textWidth(const QString &text) const override;
    int textHeight(const QString &text) const override;
    void drawText(QPoint at, const QString &text, const QColor &background, const QRect *clip) override;
    void drawRect(const QRect &rect, int penWidth, const QColor &penColor, const QColor *fill) override;
    void drawLine(QPoint from, QPoint to, int penWidth, const QColor &penColor) override;

private:
    Sheet *sheet();

    bool available_ = true;
    QSize physical_, page_;
    QPoint offset_;
    int dpiX_ = 254, dpiY_ = 254;
    bool landscape_ = false;
    bool inJob_ = false;
    int copies_ = 1;
    QFont font_;
    QString failEnd_;
    int failSheet_ = 0;
    QString failSheetText_;
    QVector<Job> jobs_;
    QVector<bool> orientationChanges_;
    int stray_ = 0;
};
