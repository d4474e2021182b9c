/*
 * Runs backup and restore jobs through the engine's service manager. ServiceJob attaches with the
 * user and password from the connection parameters and detaches when it goes out of scope.
 * StartBuilder holds the start parameter block that each action fills. The order is always:
 * attach, fill the block, start, then readLines until the output ends. readLines turns missing
 * closing text into an fb::Error.
 */
#include "Persistence/Firebird/FbServices.h"

#include "Persistence/Firebird/FbEnvironment.h"

#include "Persistence/Firebird/FbStatus.h"

#include <ibase.h>

namespace fb {

namespace {

class ServiceJob {
public:
  // The attach block is disposed by guard when the constructor ends. target stays in a named
  // QByteArray so its bytes live through the attach call. Any failed step throws, and no service
  // is kept.
  explicit ServiceJob(const ConnectionParams& params)
  {
    Status st;
    Firebird::IXpbBuilder* spb = util()->getXpbBuilder(st.wrapper(), Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0);
    st.check();
    XpbGuard guard(spb);
    spb->insertString(st.wrapper(), isc_spb_user_name, params.effectiveUser().toUtf8().constData());
    spb->insertString(st.wrapper(), isc_spb_password, params.password.toUtf8().constData());
    st.check();
    const QByteArray target = params.serviceManagerString().toUtf8();
    const KeepProgramSignalHandlers keepHandlers;
    m_service = provider()->attachServiceManager(st.wrapper(), target.constData(), spb->getBufferLength(st.wrapper()),
                                                 spb->getBuffer(st.wrapper()));
    st.check();
  }

  ~ServiceJob()
  {
    // When detach fails, the interface is released directly so it is still given back.
    if (m_service) {
      Status st;
      m_service->detach(st.wrapper());
      if (st.failed())
        m_service->release();
    }
  }

  ServiceJob(const ServiceJob&) = delete;
  ServiceJob& operator=(const ServiceJob&) = delete;

  void start(Firebird::IXpbBuilder* spb)
  {
    Status st;
    m_service->start(st.wrapper(), spb->getBufferLength(st.wrapper()), spb->getBuffer(st.wrapper()));
    st.check();
  }

  // Reads the job's output line by line until it ends. A failed job reports its
  // error through the status of a query, except a restore from a file that
  // breaks off: the job asks for the next volume on the engine's console and
  // ends as if it had succeeded. So a job has succeeded only when one of its
  // lines holds the message with which it closes (the output is verbose).
  void readLines(const Services::LineCallback& onLine, const QLatin1String& closing, const QString& unfinished)
  {
    bool closed = false;
    const unsigned char request[] = {isc_info_svc_line};
    unsigned char buffer[16384];
    for (;;) {
      Status st;
      // Each query asks only for the next output line. The reply is a sequence of items: a tag, a
      // two-byte little-endian length, then the data. The bytes 0x2C, 0x01 give 44 + 256 = 300.
      m_service->query(st.wrapper(), 0, nullptr, sizeof request, request, sizeof buffer, buffer);
      st.check();
      const unsigned char* p = buffer;
      const unsigned char* end = buffer + sizeof buffer;
      bool gotLine = false;
      while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (item == isc_info_svc_line) {
          const unsigned len = unsigned(p[0]) | (unsigned(p[1]) << 8);
          p += 2;
          if (len > 0) {
            gotLine = true;
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(p), int(len));
            closed = closed || line.contains(closing);
            if (onLine)
              onLine(line);
          }
          p += len;
        } else if (item == isc_info_truncated || item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
          // Truncated, timeout and not-ready items mean output is still pending, so the loop asks
          // again even without a line.
          gotLine = true;  // more to come
        } else {
          // An unknown item stops parsing of this reply, because its length layout is not known.
          break;
        }
      }
      // A reply with no line and no pending item, such as a line of length 0, ends the job's
      // output.
      if (!gotLine)
        break;
    }
    if (!closed)
      throw Error(Error::Kind::General, unfinished);
  }

private:
  Firebird::IService* m_service = nullptr;
};

// status is declared before builder, so it is constructed first for the getXpbBuilder call and
// destroyed after the builder is disposed.
struct StartBuilder {
  StartBuilder() : status(), builder(nullptr)
  {
    builder.builder = util()->getXpbBuilder(status.wrapper(), Firebird::IXpbBuilder::SPB_START, nullptr, 0);
    status.check();
  }
  Firebird::IXpbBuilder* operator->() const { return builder.builder; }
  Firebird::IXpbBuilder* get() const { return builder.builder; }
  Status status;
  XpbGuard builder;
};

}  // namespace

void Services::backup(const ConnectionParams& database, const QString& backupFile, const LineCallback& onLine)
{
  ServiceJob job(database);
  StartBuilder spb;
  Firebird::CheckStatusWrapper* st = spb.status.wrapper();
  // All inserts share one status; a single check after them throws if it holds an error.
  spb->insertTag(st, isc_action_svc_backup);
  spb->insertString(st, isc_spb_dbname, database.path.toUtf8().constData());
  spb->insertString(st, isc_spb_bkp_file, backupFile.toUtf8().constData());
  spb->insertTag(st, isc_spb_verbose);
  spb->insertInt(st, isc_spb_options, isc_spb_bkp_ignore_limbo);
  spb.status.check();
  job.start(spb.get());
  // The closing text is matched in English as the engine prints it; it appears only because the
  // job runs verbose.
  job.readLines(onLine, QLatin1String("closing file, committing, and finishing"),
                QStringLiteral("Die Sicherung ist nicht zu Ende gelaufen."));
}

void Services::restore(const QString& backupFile, const ConnectionParams& database, const LineCallback& onLine)
{
  ServiceJob job(database);
  StartBuilder spb;
  Firebird::CheckStatusWrapper* st = spb.status.wrapper();
  spb->insertTag(st, isc_action_svc_restore);
  spb->insertString(st, isc_spb_bkp_file, backupFile.toUtf8().constData());
  spb->insertString(st, isc_spb_dbname, database.path.toUtf8().constData());
  spb->insertTag(st, isc_spb_verbose);
  // Replace lets the restore overwrite an existing database at that path.
  spb->insertInt(st, isc_spb_options, isc_spb_res_replace | isc_spb_res_use_all_space);
  spb.status.check();
  job.start(spb.get());
  job.readLines(onLine, QLatin1String("finishing, closing, and going home"),
                QStringLiteral("Die Wiederherstellung ist nicht zu Ende gelaufen: die Sicherungsdatei ist "
                               "unvollständig oder beschädigt."));
}

}  // namespace fb
