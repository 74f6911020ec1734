// The dialogue of a request screen, the whole of a front end's detail
// calculations: show the screen, wait for the operator's entries, act on
// the option that comes back, and show the screen again until the run is
// to end. Option 99 leaves; option 1 asks for the request, which the front
// end tests and, when its entries pass, writes; an option that the option
// table does not hold brings the screen back with a message. What differs
// between the front ends (their screen, their entry tests, their files) is
// theirs, behind DialogueSteps.
#pragma once

#include "framework/cycle/run.h"
#include "framework/fields/field.h"
#include "framework/screen/display_file.h"

namespace fw {

class DialogueSteps {
 public:
  // Builds the output record from the working fields and writes the format.
  virtual void display(Run& run) = 0;
  // Option 99: writes the end line of the command file.
  virtual void leave(Run& run) = 0;
  // Option 1: runs the entry tests and, when they pass, writes the request;
  // true then.
  virtual bool request(Run& run) = 0;

 protected:
  ~DialogueSteps() = default;
};

// The front end's fields and indicators that the dialogue works on.
struct DialogueFields {
  FieldRef option;                  // 2 digits: 1 asks for the request, 99 leaves
  FieldRef message;                 // blanked after every read
  FieldRef first_display;           // 1 character, blank until the option has its first value
  ArrayRef options;                 // the option table: 01 and 99
  FieldRef invalid_option_message;  // the message table's "INVALID OPTION"
  int option_found;                 // the indicator of the option's look-up
  int invalid_option;               // on once an option outside the table came back; stays on
};

// Returns once option 99 or an accepted request has set the last-record
// indicator, with the option at 99.
void run_dialogue(Run& run, DisplayFile& screen, const DialogueFields& fields, DialogueSteps& steps);

}  // namespace fw
