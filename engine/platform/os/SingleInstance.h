// Only one copy of the program per user: the first copy holds a lock file and listens on a
// local socket beside it; a later copy finds the lock taken, asks the first over the socket
// to bring its window to the front, and ends.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Types.h"

namespace quarl::os {

class SingleInstance {
public:
  enum class Role : u8 {
    First,   // this copy holds the lock and listens for raise requests
    Second,  // another copy of the same user holds it; a raise request was sent
    Failed,  // the lock could not be set up (error() says why): let the program run
  };

  // name: the instance's name (the program's), made safe for a file name. The lock lives
  // in $XDG_RUNTIME_DIR, else in the temp folder with the user id in its name.
  explicit SingleInstance(const char* name);
  // close().
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Role role() const { return role_; }
  const char* error() const { return error_.c_str(); }
  // Second: whether the first copy acknowledged the raise request.
  bool raiseDelivered() const { return raiseDelivered_; }

  // First: true once for the raise requests received since the last call. Requests from
  // other users are refused before they count.
  bool takeRaiseRequest() { return raiseRequested.exchange(false); }
  // First: also called, on the listening thread, after each accepted request (to wake the
  // event loop). Null removes it.
  void setRaiseCallback(void (*callback)(void* context), void* context);

  // Stops listening, removes the socket and releases the lock (the lock file stays: removing
  // it would let two copies lock different files).
  void close();

  const std::string& lockPath() const { return lockPath_; }
  const std::string& socketPath() const { return socketPath_; }

private:
  bool fail(const char* what, const std::string& path);
  bool openLock();
  bool listen();
  void sendRaise();
  void serve();
  void answer(int connection);

  Role role_ = Role::Failed;
  std::string error_;
  std::string lockPath_;
  std::string socketPath_;
  bool raiseDelivered_ = false;
  int lockFd = -1;
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::thread listener;
  std::atomic<bool> raiseRequested{false};
  std::mutex callbackLock;
  void (*callback_)(void*) = nullptr;
  void* callbackContext = nullptr;
};

}  // namespace quarl::os
