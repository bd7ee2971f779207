// The "Export CSV" dialog: a table of the database or the last SQL result, how the file
// is written (separator, quote, the names line, line end, encoding, NULL) and the
// destination, then the export with "Exporting: N rows…" and Cancel. The file is
// written through the safe-file routine, so an error or Cancel leaves it as it was; an
// error is shown and the dialog stays open. Created for one use.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SqliteConnection;
class SqliteQuery;

class TFExportarCSV : public QDialog {
    Q_OBJECT
public:
    // The caption of the last result in the source list.
    static const QString kUltimoResultado; // "(last SQL result)"

    // Reads the table list of `conn` (errors reach the caller). `resultado`, when given,
    // is offered as "(last SQL result)"; `origen` is chosen first when given.
    TFExportarCSV(SqliteConnection &conn, SqliteQuery *resultado, QWidget *owner = nullptr,
                  const QString &origen = QString());

    QComboBox *CBOrigen;
    QComboBox *CBSeparador;   // Comma, Semicolon, Tab, Pipe, Other
    QLineEdit *EditSeparador; // Other's character
    QComboBox *CBComilla;     // Double quote, Single quote, None
    QCheckBox *CBCabecera;    // "First line holds the column names"
    QComboBox *CBFinLinea;    // CR LF, LF
    QComboBox *CBCodificacion; // UTF-8, UTF-8 with byte-order mark (for spreadsheets), Latin-1
    QComboBox *CBNull;        // empty, the text NULL
    QLineEdit *EditArchivo;
    QPushButton *BElegirArchivo;
    QProgressBar *BarraProgreso;
    QLabel *LabelProgreso;    // "Exporting: N rows…"
    QPushButton *BExportar;
    QPushButton *BCancelar;

    // What the accepted export wrote.
    qint64 filasExportadas = 0;

    void BElegirArchivoClick();
    void BExportarClick();
    void BCancelarClick();

    bool exportando() const { return exportando_; }
    void reject() override;

private:
    void habilitarEntradas(bool on);

    SqliteConnection &conn_;
    SqliteQuery *resultado_;
    bool exportando_ = false;
    bool cancelar_ = false;
};
