/*
 * Writes one fixdat per chosen DAT, pairing job.which[i] with job.paths[i] and sorting each path
 * into written or failed with its errno. An existing file being replaced is written first to a
 * mkstemp temporary in the same folder and renamed over it; the temporary is unlinked on any
 * failure. WriteFixdatsInBackground runs this on a new thread and queues the callback onto qApp's
 * thread, skipping it once the receiver is destroyed.
 */
#include "ui/fixdat_writing.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tavrel {

FixdatResult WriteFixdats(const FixdatJob& job) {
    FixdatResult result;
    // Stops at the shorter of which and paths, so extra entries in either are ignored.
    for (std::size_t i = 0; i < job.which.size() && i < job.paths.size(); ++i) {
        const std::string& path = job.paths[i];
        int error = 0;
        bool done = false;
        // Only a file that exists now takes the temporary route; a missing path is written
        // directly even when replace is set.
        if (job.replace && ::access(path.c_str(), F_OK) == 0) {
            // Beside it first: the old file stays whole until the new one is.
            std::string temporary = path + ".tavrel-XXXXXX";
            const int descriptor = ::mkstemp(temporary.data());
            if (descriptor < 0) {
                error = errno;
            } else {
                ::close(descriptor);
                done = WriteFixdatFile(temporary, true, *job.dats, job.which[i], job.games, &error);
                // rename within one folder swaps the file in one step, so readers see the old file
                // or the new one, never a partial write.
                if (done && std::rename(temporary.c_str(), path.c_str()) != 0) {
                    error = errno;
                    done = false;
                }
                if (!done) ::unlink(temporary.c_str());
            }
        } else {
            done = WriteFixdatFile(path, false, *job.dats, job.which[i], job.games, &error);
        }
        if (done) {
            result.written.push_back(path);
        } else {
            result.failed.emplace_back(path, error);
        }
    }
    return result;
}

void WriteFixdatsInBackground(FixdatJob job, QObject* receiver, std::function<void(const FixdatResult&)> done) {
    QPointer<QObject> guard(receiver);
    // The job and callback are moved into the thread's lambda; guard is a QPointer copy that turns
    // null when the receiver is destroyed.
    QThread* thread = QThread::create([job = std::move(job), guard, done = std::move(done)] {
        const FixdatResult result = WriteFixdats(job);
        QMetaObject::invokeMethod(
            qApp,
            [guard, done, result] {
                if (guard) done(result);
            },
            Qt::QueuedConnection);
    });
    // deleteLater on finished frees the QThread once the run returns, since no one else keeps the
    // pointer.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

}  // namespace tavrel
