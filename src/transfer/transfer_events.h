#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "serial/converter.h"
#include "sysex/dump_comparison.h"

namespace telvano {

// What a log line is, so that a front end without a log pane can tell the
// lines apart without reading their text.
enum class LogKind {
  Message,   // a sentence for the user, or what a test sent
  Count,     // a running count: a dump's bytes (" > 1200 "), a write's still to send (" < 640 ")
  Incoming,  // received bytes in hex while nothing captures them (" > F8 90 3C 7F")
};

enum class Activity { None, Dump, Write };

// Where the running transfer stands. A dump counts what has arrived (its
// whole is unknown), a write what it has handed to the port of `totalBytes`.
// The bar figures are the window's progress bar: a write's pauses after its
// blocks move it too, counted as bytes.
struct TransferProgress {
  Activity activity = Activity::None;
  int32_t bytes = 0;
  int32_t totalBytes = 0;
  int32_t blocks = 0;  // blocks among `bytes` that have ended with their F7
  long barDone = 0;
  long barTotal = 0;
};

// How a capture ended, once it has.
struct DumpOutcome {
  enum class End {
    BlockEnded,     // one block, ended by its F7
    LineWentQuiet,  // several blocks, ended by two seconds of silence
    CutShort,       // the link went, or the front end stopped it: complete blocks kept
    Overloaded,     // past the buffer's limit: nothing kept
  };
  End end = End::BlockEnded;
  // The bytes kept, in the transfer's buffer: valid until the next command
  // changes it.
  std::span<const uint8_t> data;
  int32_t blocks = 0;
  // A block cut off at the end and dropped, in bytes.
  int32_t droppedBytes = 0;
  // Some block is not sound SysEx (a wrong checksum, a block cut short).
  bool doubtful = false;
};

// How a memory write ended, once it has.
struct WriteOutcome {
  enum class End {
    Completed,  // the last chunk has left the computer
    LinkLost,   // the port went away meanwhile
    Stopped,    // the front end stopped it after the chunk on the line
  };
  End end = End::Completed;
  int32_t bytesSent = 0;    // handed to the port
  int32_t bytesUnsent = 0;  // of what the write was to send
  int32_t blocks = 0;       // handed to the port
  bool completed() const { return end == End::Completed; }
};

// How the check of a write ended: the synthesizer's memory read back and
// compared with what was written.
struct VerifyOutcome {
  enum class End {
    Verified,   // the answer holds every block written
    Differs,    // some block differs, is missing or is extra
    NoAnswer,   // nothing came within the time allowed
    NotAsked,   // the request did not go out
    Abandoned,  // the port closed or the capture overflowed meanwhile
  };
  End end = End::NoAnswer;
  int32_t blocksWritten = 0;
  DumpComparison comparison;
  // What the synthesizer answered (also kept in TransferState::Verify).
  std::span<const uint8_t> answer;
};

// The message of a check that found differences, for a message box.
std::string VerifyDiffersText(const VerifyOutcome& outcome);

// A command whose availability the work changes one at a time (the others
// come and go together: see TransferEvents::commandsAvailable).
enum class Command {
  SendTest,       // send the typed text or the test chord
  SaveDump,       // save the captured dump to a file
  MemoryDump,     // arm the capture of a dump
  LoadFile,       // load a SysEx file to write
  WriteToMemory,  // write the loaded data
  PortCommand,    // open, close, or stop the dump (see PortCommandOffer)
};

// What the port command does when given now.
enum class PortCommandOffer {
  Open,      // the port is closed
  Close,     // the port is open, nothing captured is under way
  StopDump,  // a capture is armed: the close stops it
};

// What the core tells a front end as it goes: the log's lines, the progress,
// the end of a dump or a write with its outcome, and what the work means for
// the commands a front end offers. All calls come on the UI thread. A front
// end without controls (the command line) may ignore the last kind.
class TransferEvents {
 public:
  virtual ~TransferEvents() = default;

  virtual void logLine(LogKind kind, const std::string& line) = 0;
  // The log starts afresh (a new command's first lines follow).
  virtual void logCleared() {}
  // A failure that stops the command, which the window shows in an error box.
  virtual void errorShown(const std::string& text) = 0;
  // The system's alert sound.
  virtual void alert() {}
  virtual void progressChanged(const TransferProgress& progress) { (void)progress; }
  virtual void dumpEnded(const DumpOutcome& outcome) { (void)outcome; }
  virtual void writeEnded(const WriteOutcome& outcome) { (void)outcome; }
  virtual void verifyEnded(const VerifyOutcome& outcome) { (void)outcome; }
  // The port went away without being closed (the engine reported Closed).
  virtual void connectionLost() {}

  // The commands that a running transfer holds back (all but the port
  // command) become available or not, together.
  virtual void commandsAvailable(bool available) { (void)available; }
  // The port command's own run has ended: every command is available again,
  // the port command with them.
  virtual void commandsAvailableWithPortCommand() {}
  virtual void commandAvailable(Command command, bool available) {
    (void)command;
    (void)available;
  }
  virtual void portCommandOffers(PortCommandOffer offer) { (void)offer; }
  // The port is open on this converter, or closed (`converter` is then the
  // one the options hold).
  virtual void portShown(bool open, ConverterType converter) {
    (void)open;
    (void)converter;
  }
  // The status line: what is about to be sent, or nothing (empty text).
  virtual void statusShown(const std::string& text) { (void)text; }
  // The typed text (a request, a test text) is cleared with the data.
  virtual void typedTextCleared() {}
};

}  // namespace telvano
