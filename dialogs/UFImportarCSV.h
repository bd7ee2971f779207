// The "Import CSV" dialog: the file, the table (one of the database's, or a new name),
// how the file is written, a preview of its first 100 rows as they will be stored, and
// under each preview column its type (new table) or target column (existing table).
//
// The whole file is read once when it or the way it is read changes (common/ImportarCSV:
// AnalizarCSV), between the window's events, with a running count when it takes more
// than half a second; the types proposed and the counts of values a type would change
// come from every row. Import runs ImportarCSV with "Importing: N rows…" and Cancel; an
// error is shown with nothing written and the dialog stays open. Created for one use;
// after an accepted import `tablaImportada` and `filasImportadas` say what was done.
#pragma once

#include "common/ImportarCSV.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QWidget;
class SqliteConnection;

class TFImportarCSV : public QDialog {
    Q_OBJECT
public:
    // Reads the table list of `conn` (errors reach the caller). A file given is read at
    // once.
    explicit TFImportarCSV(SqliteConnection &conn, QWidget *owner = nullptr, const QString &archivo = QString());
    ~TFImportarCSV() override;

    QLineEdit *EditArchivo;
    QPushButton *BElegirArchivo;
    QComboBox *CBTabla;        // editable: a table of the database or a new name
    QComboBox *CBSeparador;    // Auto, Comma, Semicolon, Tab, Pipe, Other
    QLineEdit *EditSeparador;  // Other's character
    QLabel *LabelSeparador;    // what Auto found
    QComboBox *CBComilla;      // Double quote, Single quote, None
    QComboBox *CBCodificacion; // Auto, UTF-8, UTF-16, Latin-1
    QLabel *LabelCodificacion; // what the file is read as
    QCheckBox *CBCabecera;     // "First line holds the column names"
    QCheckBox *CBVaciosNull;   // "Empty fields as NULL"
    QTableWidget *GridVista;   // the first 100 rows as stored
    QScrollArea *PanelColumnas; // under each column: its type or target, and a reason
    QLabel *LabelEstado;       // rows and columns found, or what is wrong with the file
    QProgressBar *BarraProgreso;
    QLabel *LabelProgreso;     // "Importing: N rows…"
    QPushButton *BImportar;
    QPushButton *BCancelar;

    // Per file column: its type list (new table) or target list (existing table), and
    // the line under it.
    std::vector<QComboBox *> CBColumnas;
    std::vector<QLabel *> LabelMotivos;

    // What the accepted import did.
    QString tablaImportada;
    qint64 filasImportadas = 0;
    bool tablaNueva = false;

    void BElegirArchivoClick();
    void BImportarClick();
    void BCancelarClick();
    // Reads the file again (file, separator, quote or encoding changed).
    void Analizar();

    bool ocupado() const { return leyendo_ || importando_; }
    // The analysis last made (empty before a file is read).
    const AnalisisCSV *analisis() const { return analisis_.get(); }

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void construirColumnas();
    void actualizarVista();
    void actualizarMotivo(int c);
    void actualizarEstado();
    void sincronizarAnchos();
    bool esTablaExistente() const;
    QString tablaElegida() const;
    void habilitarEntradas(bool on);
    void mostrarProgreso(const QString &texto, qint64 leidos, qint64 total);

    SqliteConnection &conn_;
    QStringList tablas_;
    std::unique_ptr<AnalisisCSV> analisis_;
    std::vector<ResumenColumna> resumen_;  // of the data rows, with the header choice
    std::vector<ColumnaDestino> destino_;  // the existing table's columns
    QString destinoDe_;                    // whose columns destino_ holds
    QString archivoLeido_;
    QString huellaLeida_;   // size and time of the file when it was read
    QString tablaSugerida_; // the name the file suggested (replaced when the file changes)
    QString errorLectura_;  // the file could not be read
    QString errorDestino_;  // the table's columns could not be read
    QString aviso_;         // what the last import attempt left to say
    bool modoExistente_ = false;
    bool cabeceraTocada_ = false; // the user set "First line holds the column names"
    bool leyendo_ = false;
    bool releer_ = false;     // options changed while reading: read again
    bool importando_ = false;
    bool cancelar_ = false;
    bool cerrarAlTerminar_ = false;
    QWidget *tiraColumnas_ = nullptr;
    QHBoxLayout *filaColumnas_ = nullptr;
    QWidget *margenColumnas_ = nullptr;
};
