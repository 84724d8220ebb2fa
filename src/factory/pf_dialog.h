#ifndef PF_DIALOG_H
#define PF_DIALOG_H

#include <QDialog>
#include <QDomDocument>
#include <QString>

struct FactoryRequest;
class QEvent;
class Ui_PF_Dialog;

// The parameter factory: writes a definition file of numbered parameter rows,
// one per group number and page, for pasting into a model file.
class PF_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit PF_Dialog(QWidget *parent = nullptr);
    ~PF_Dialog() override;

    // Builds the definition file into doc and saves it. Settings that would
    // give a file no XML reader accepts (see definitionProblem) write nothing
    // and give false; so does a file larger than the writer takes, refused
    // with its "Save Error" box before anything is built.
    bool writeXml(const QString &fileName, QDomDocument &doc);
    // Why the current settings cannot give a well-formed file; empty when
    // they can, and for a file too large to be written, which writeXml
    // refuses on its own.
    QString definitionProblem() const;

    Ui_PF_Dialog *ui;
    QDomDocument doc;

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();
    void on_spinBox_3_valueChanged(int n);

private:
    FactoryRequest request() const;
    QString rowCountProblem() const;
    QString nameProblem(const QString &name, int page, int n) const;
    QString textProblem() const;
    void retitlePages();
};

#endif // PF_DIALOG_H
