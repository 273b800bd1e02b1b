// How the window's event handlers are run, as the application's message dispatch runs them: an
// exception that leaves a handler goes to the application's handler, which shows its message in
// a message box, and the program carries on. Every place where the toolkit calls into the window
// goes through Dispatch, so no exception ever unwinds through the toolkit's own code.
#pragma once

#include <exception>
#include <functional>
#include <string>

class UserDialogs;

// The dialogs and message boxes the application shows; set once by the main routine (tests set
// their own). Nothing is shown while none is set.
void SetUserDialogs(UserDialogs* dialogs);
UserDialogs& Dialogs();

// The text the application's handler shows for an exception.
std::string ExceptionMessage(const std::exception_ptr& error);
// The application's handler: shows the exception's message and returns.
void HandleException(const std::exception_ptr& error);

template <typename Handler>
void Dispatch(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}
