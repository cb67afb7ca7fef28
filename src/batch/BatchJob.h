#pragma once

#include <QString>
#include <QStringList>

namespace lumora::cell {
class TCell;
}

namespace lumora::batch {

// A table as the runner hands it to a job: the node it belongs to and its place in the run.
struct BatchTable {
    int id = 0;
    int NodeType = 0;
    int PJID = 0;
    QString name;
    int index = 0;         // position in the run, from 0 (every listed node counts)
    int count = 0;         // nodes in the run
    bool readOnly = false; // searched, never stored (templates and examples outside maintenance)
};

// One job over many tables: the runner reads each stored document and hands it to visit();
// the job reads it or changes it in memory and says what it did. The runner stores a changed
// document (and the node's new name, when the job gives one) in one transaction, so a table is
// either wholly as it was or wholly changed.
class BatchJob
{
public:
    enum class Verdict {
        Unchanged, // nothing to store
        Changed,   // store the document
        Found,     // the job is done (a find): stop the run, store nothing of this table
        Abandon,   // stop the run and leave this table as it was (the user cancelled)
    };

    virtual ~BatchJob() = default;

    // False for jobs that only read: the runner then never stores anything.
    virtual bool writes() const { return true; }
    virtual Verdict visit(const BatchTable &table, cell::TCell &cell) = 0;
    // The name the node takes when its document is stored; empty keeps the name.
    virtual QString newName(const BatchTable &) const { return QString(); }

    // What the job listed on the way (cells refused, rows skipped), for the run's summary.
    const QStringList &notes() const { return mNotes; }

protected:
    void note(const QString &text) { mNotes << text; }

private:
    QStringList mNotes;
};

} // namespace lumora::batch
