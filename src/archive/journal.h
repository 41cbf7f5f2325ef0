// The rollback journal that makes every change of a single-file archive
// atomic. Before the first byte of the archive at or after some offset is
// overwritten or cut, the journal "NAME-journal" beside it receives the
// archive's length and every byte from that offset to the end, and is flushed;
// the change then works on the archive, flushes it and deletes the journal,
// which is the moment it becomes final. A process that dies in between leaves
// a hot journal: whoever next holds the archive's lock writes the saved bytes
// back and cuts the archive to its old length, which gives the old archive
// byte for byte.
//
// A change only ever writes at or after the offset it saved from, and never
// cuts the archive shorter than that offset: the bytes before it identify the
// archive, and a checksum of the last of them (after the header) is kept in the journal, so that
// a journal left beside another file of the same name is never played back.
//
// Journal layout, little-endian: magic "TVZJRNL" + version 1 (8 bytes), u64
// original length, u64 offset saved from, u32 checksum of the saved bytes
// (running sums of 64-bit words), u32 CRC-32 of up to 4096 archive bytes
// before the offset, u32 CRC-32 of the 32 bytes before it, then the saved
// bytes. The magic goes first and the
// checksums last, so that a journal cut short by a dying writer is still
// known as one of ours (and known not to be complete: its archive was not
// touched yet).
#pragma once

#include <cstdint>
#include <string>

namespace tvstd::archive {

std::string JournalPath(const std::string& archive);

enum class JournalState {
  kNone,     // no journal
  kHot,      // complete: the archive may be half changed and must be rolled back
  kStale,    // ours but incomplete or spent: the archive was not touched
  kForeign,  // a file that is no journal of this archive: left alone
};

// What lies beside the archive. The caller holds the archive's lock.
JournalState InspectJournal(const std::string& archive);

// Puts the archive back as the hot journal saved it and deletes the journal;
// removes a stale one. False when a hot journal could not be played back (it
// stays, for the next attempt) or a foreign file is in the way.
bool RecoverJournal(const std::string& archive);

// For measurements only: with false, changes go without a journal and are
// not atomic.
void SetJournalForMeasurement(bool on);

// Deletes a journal of ours, hot or not, beside a path that has just been
// given a new archive.
void ForgetJournal(const std::string& archive);

// One atomic change of the archive at a path (whose lock the caller holds).
// Destroyed without Commit, a begun change is rolled back.
class ArchiveChange {
 public:
  explicit ArchiveChange(std::string archive) : archive_(std::move(archive)) {}
  ~ArchiveChange();
  ArchiveChange(const ArchiveChange&) = delete;
  ArchiveChange& operator=(const ArchiveChange&) = delete;

  // Saves the archive from `from` to its end in the journal and flushes it.
  // False, with nothing changed and no journal left, when it cannot.
  bool Begin(uint64_t from);
  // The archive has been changed and flushed: deletes the journal. False
  // when the journal stays hot (the change is then rolled back).
  bool Commit();
  // Puts the archive back as it was at Begin (tried twice). False when the
  // journal could not be played back and stays hot.
  bool RollBack();
  bool active() const { return active_; }

 private:
  std::string archive_;
  bool active_ = false;
};

}  // namespace tvstd::archive
