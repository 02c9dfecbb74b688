#pragma once

#include <concepts>
#include <functional>
#include <string>

#include "serial/serial_link.h"
#include "transfer/questions.h"
#include "transfer/transfer_events.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_state.h"
#include "transfer/ui_loop.h"

namespace telvano {

// What a front end gives the core: where its events go, who answers its
// questions, and its UI thread. A front end that is all three (the window,
// the command line's) gives itself.
struct FrontEnd {
  TransferEvents& events;
  Questions& questions;
  UiLoop& loop;

  FrontEnd(TransferEvents& events, Questions& questions, UiLoop& loop)
      : events(events), questions(questions), loop(loop) {}
  template <class AllThree>
    requires std::derived_from<AllThree, TransferEvents> &&
             std::derived_from<AllThree, Questions> && std::derived_from<AllThree, UiLoop>
  FrontEnd(AllThree& front)  // NOLINT: one front end stands for all three
      : FrontEnd(static_cast<TransferEvents&>(front), static_cast<Questions&>(front),
                 static_cast<UiLoop&>(front)) {}
};

// What the handlers of a transfer work on: the one state record, the user's
// choices, the front end and the serial engine, plus a plain sleep of the
// calling thread (the pauses of the line switching; tests record them
// instead). The choices are read from `options`; what the work means for a
// front end's controls goes out as events.
struct TransferContext {
  TransferContext(TransferState& state, TransferOptions& options, FrontEnd front,
                  SerialLink& link, std::function<void(int milliseconds)> sleep)
      : state(state), options(options), events(front.events), questions(front.questions),
        loop(front.loop), link(link), sleep(std::move(sleep)) {}

  TransferState& state;
  TransferOptions& options;
  TransferEvents& events;
  Questions& questions;
  UiLoop& loop;
  SerialLink& link;
  std::function<void(int milliseconds)> sleep;

  void log(const std::string& line) const { events.logLine(LogKind::Message, line); }
};

}  // namespace telvano
