// The report printer: prints reports page by page on a printing device, with numbered
// header and footer fields on every page (free texts and the page number), an optional
// frame around the header, the page range chosen in the print dialog, orientation
// changes in the middle of a report, and the primitive outputs (a block of text lines,
// a table cell, a text anchored at a point, a rectangle) the report bodies are built on.
// The main window owns one, PrinterObj1.
//
// Positions and sizes given in millimetres are measured from the print area's left and
// top edges; pixel positions are device pixels from the printable area's corner.
//
// Layout goes on for every page; only pages inside the chosen range are drawn, and pages
// outside it produce no sheet. Every failure is an AppError with the text the user reads.
#pragma once

#include "printing/PrintDevice.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTableView;
class QWidget;
class TableDataModel;

// One header or footer field.
class THeaderOrFooter {
public:
    explicit THeaderOrFooter(int numero) : LineNr_(numero) {}

    // Several lines are separated by CR LF.
    QString Text;
    // 0 left, 1 right, 2 centre, within the print area's width.
    int Alignment = 2;

    // Positive: header line (1 the top one); negative: footer line (-1 the bottom one).
    int LineNr() const { return LineNr_; }
    // Fails, keeping the line, unless 1 <= |n| <= 8.
    void setLineNr(int n);

private:
    int LineNr_;
};

// The columns and rows a table body prints, whatever holds them.
class ReportTableSource {
public:
    struct Column {
        QString title;
        bool takesPart = true; // visible and wide enough on screen
        int alignment = 0;     // 0 left, 1 right, 2 centre
    };
    virtual ~ReportTableSource() = default;
    virtual QVector<Column> columns() const = 0;
    virtual int rowCount() const = 0;
    // The texts of one row, one per column.
    virtual void row(int r, QStringList &texts) const = 0;
};

class TPrinterObj {
public:
    static constexpr int NumHeaderFields = 8;

    // `owner` is the window the print dialog belongs to. Without a device the printer
    // works on the system's printers (QtPrintDevice), made the first time it is needed:
    // creation costs nothing and never fails, and a machine without any printer is told
    // so when it tries to print.
    explicit TPrinterObj(QWidget *owner, std::unique_ptr<PrintDevice> device = nullptr);
    ~TPrinterObj();
    TPrinterObj(const TPrinterObj &) = delete;
    TPrinterObj &operator=(const TPrinterObj &) = delete;

    PrintDevice &device() { return dev(); }
    // Whether the device is made yet (the system's printer is made on first use).
    bool hasDevice() const { return bool(device_); }
    // Replaces the device (not while busy).
    void setDevice(std::unique_ptr<PrintDevice> device);

    // ---- Settings ------------------------------------------------------------------
    QFont ReportFont;
    QFont HeaderFont;
    int PageNrField = NumHeaderFields; // 0: no page number
    QString PageNrFormat = QStringLiteral("%d");
    bool DrawBoxAroundHeader = false;
    int HeaderLineWidth = 2;
    QColor HeaderLineColor = Qt::black;
    int ReportLineWidth = 2;
    QColor ReportLineColor = Qt::black;
    QColor ReportBackgroundColor = Qt::white;
    float LeftMargin = 20, RightMargin = 20, TopMargin = 20, BottomMargin = 20;

    int NrofCopies() const { return copies_; }
    void setNrofCopies(int n);

    THeaderOrFooter &HeaderField(int n);
    void ResetHeaderFields();

    // ---- Running a report ------------------------------------------------------------
    // The system print dialog (through prompts()); false when cancelled.
    bool ShowPrintDialog();
    void BeginReport();
    void NewPage();
    void EndReport();
    // Ends a report that failed half-way: what it produced is dropped, and the printer
    // is free for the next report. Does nothing when no report runs.
    void AbortReport();

    // Called between the pages of a report, with the number of the page about to be
    // laid out, and while a long table is measured before its first page: the window's
    // chance to repaint and to take Stop. At most every kIntervaloAtencionMs, so that
    // handling events costs a report little however short its pages. Whatever it throws
    // abandons the report as any failure does (the caller ends it with AbortReport).
    std::function<void(int page)> entrePaginas;
    static constexpr int kIntervaloAtencionMs = 50;

    bool Busy() const { return busy_; }
    int PageNr() const { return pageNr_; }
    int FromPage() const { return fromPage_; }
    int ToPage() const { return toPage_; }
    bool PageInRange() const;

    bool Landscape() const;
    void setLandscape(bool on);

    float PrintWidth() const;
    float PrintHeight() const;
    // The print area in pixels: left and top edges, right and bottom edges.
    int areaLeft() const { return left_; }
    int areaTop() const { return top_; }
    int areaRight() const { return right_; }
    int areaBottom() const { return bottom_; }
    // Where report bodies end their pages: the footer's top in pixels.
    int bottomLimit() const { return bottomLimit_; }
    float CurrentY = 0;
    float CurrentX = 0;
    float HeaderBottom() const { return headerBottom_; }
    float FooterTop() const { return footerTop_; }

    // ---- Units -------------------------------------------------------------------------
    // Lengths (rounded to the nearest pixel, halves to even) and positions (from the
    // print area's edges).
    int mmToPixelsX(float mm) const;
    int mmToPixelsY(float mm) const;
    float pixelsToMmX(int px) const;
    float pixelsToMmY(int px) const;
    int xPosition(float mm) const { return left_ + mmToPixelsX(mm); }
    int yPosition(float mm) const { return top_ + mmToPixelsY(mm); }
    float xFromPosition(int px) const { return pixelsToMmX(px - left_); }
    float yFromPosition(int px) const { return pixelsToMmY(px - top_); }

    // ---- Outputs -----------------------------------------------------------------------
    // Millimetres.
    void PrintTextBlock(const QString &text, int alignment, float x, float y, float width);
    void DrawBox(bool filled, float left, float top, float right, float bottom);
    // Pixels.
    void PrintCell(const QString &text, int x, int alignment, int width, int y);
    void PrintTextAt(const QString &text, int x, int alignment, int y);
    void DrawRect(const QRect &rect, bool filled);
    void DrawLine(int x1, int y1, int x2, int y2, const QColor &color);

    // Text measures in the printer's current font.
    static int LineCount(const QString &text);
    float TextHeight(const QString &text) const;
    float TextWidth(const QString &text) const;

    // ---- Report bodies -------------------------------------------------------------------
    void PrintLines(const QString &title, const QStringList &lines, float left, float width, bool boxed,
                    int keepTogether);
    // The rows of the table data behind a grid, laid out after the grid's columns.
    void PrintDataSet(const QString &title, const TableDataModel &data, const QTableView &grid,
                      const QColor &headerBackground, const QColor &colorA, const QColor &colorB);
    void PrintListView(const QString &title, const QTreeWidget &list, const QColor &headerBackground,
                       const QColor &colorA, const QColor &colorB, int keepTogether);
    // The table both of them print; a negative keep-together makes no test before a row.
    void PrintTable(const QString &title, const ReportTableSource &source, const QColor &headerBackground,
                    const QColor &colorA, const QColor &colorB, int keepTogether);

    // The page-number text for a page.
    QString pageNumberText(int page) const;

private:
    void computePrintArea();
    // Lets entrePaginas in before page `page` is laid out.
    void attend(int page);
    void startPage();
    void printHeaderAndFooter();
    void printField(int n, float y);
    void needPrinter() const;
    // The device, made (QtPrintDevice, with the copies and orientation set so far) the
    // first time it is asked for.
    PrintDevice &dev() const;
    void setPen(int width, const QColor &color, const QColor &background);
    // A body's title centred on `centre` at `y` ("  (continued)" after a page break);
    // returns the y below it (`y` itself for no title).
    int printBodyTitle(const QString &title, bool continued, int centre, int y);
    // The room the next line or row needs: one line and its gaps, or a whole group of
    // `keepTogether` when `count` starts one.
    int roomNeeded(int keepTogether, int count) const;

    QWidget *owner_;
    std::unique_ptr<PrintDevice> device_; // null until first needed
    std::vector<THeaderOrFooter> fields_;
    int copies_ = 1;
    bool landscape_ = false;
    bool busy_ = false;
    bool sheetInJob_ = false;
    int pageNr_ = 0;
    int fromPage_ = 0, toPage_ = 0;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    float headerBottom_ = 0, footerTop_ = 0;
    int bottomLimit_ = 0;
    QFont workingFont_;
    QElapsedTimer sinceAttended_;
    int penWidth_ = 2;
    QColor penColor_ = Qt::black;
    QColor background_ = Qt::white;
};
