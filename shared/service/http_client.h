// The online service's requests, made by the system's HTTP client program (neither program links an
// HTTP library): its path, the three argument shapes, and posting JSON bodies.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace launcher {

// The longest answer the service's requests keep: its lists are of the players in one room, the open
// matches of one lobby and one player's invitations, a few thousand entries at the very most, which
// stay far below this. A longer answer is no answer: the client is ended and its status is non-zero.
inline constexpr size_t kLongestServiceAnswer = size_t(512) << 10;

// "/usr/bin/curl" when something stands at that path, else "curl" for run_program to find on PATH.
// Looked at anew on each call.
std::string curl_program();

// The client's arguments for each request shape. The address always follows "--globoff --url", so
// an address beginning with "-" or holding braces is never read as an option or a pattern. None of
// them fails on an HTTP error status: only the status shape can tell such an answer apart.
// Status GET: the body, then a newline and the HTTP status code.
std::vector<std::string> status_get_arguments(const std::string& address);
std::vector<std::string> plain_get_arguments(const std::string& address);
// JSON POST: the body is read from the client's standard input, never from its command line, where
// any local user could read the room secret it carries.
std::vector<std::string> json_post_arguments(const std::string& address);

// Runs a GET shape; returns the client's exit status and leaves its output in `answer`.
int get_with_status(const std::string& address, std::string* answer);
int plain_get(const std::string& address, std::string* answer);

// Posts `body` to `address`; returns the client's exit status (non-zero: no answer, which includes
// the client's 8-second limit) and leaves its output in `answer`.
int post_json(const std::string& address, const std::string& body, std::string* answer);

// Posts on a thread of its own and returns at once; the outcome is never reported. The program's
// exit never waits on one for long (see leave_detached_posts_at_exit).
void post_json_detached(const std::string& address, const std::string& body);

// Waits for every post_json_detached still running (each ends within the client's time limit), for
// a caller that wants them done at a point of its choosing.
void join_detached_posts();

// Runs by itself at exit: gives the posts still running a fraction of a second, then leaves the
// rest to end with the process, so closing the program is never held by a service that does not
// answer.
void leave_detached_posts_at_exit();

}  // namespace launcher
