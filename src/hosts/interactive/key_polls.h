// When a host may wait for a key with no time limit. The program polls the
// keyboard in a loop; a poll that finds nothing waits a little (a blink of
// the key prompt) so that the loop costs no CPU. But when the poll before it
// found nothing too, and since then nothing was drawn and the clock was not
// read, nothing on the screen can change until a key comes (the menu): the
// wait needs no limit, and a waiting program wakes for nothing. The key
// prompt redraws its marker between polls, so it keeps blinking.
#pragma once

namespace veludra {

class KeyPolls {
public:
    void drawn() { quiet_ = false; }
    void clock_read() { quiet_ = false; }
    // Whether this poll, should it find nothing waiting, may wait with no limit.
    bool may_wait_without_limit() const { return quiet_; }
    // After each poll, with what it found.
    void polled(bool found_a_key) { quiet_ = !found_a_key; }

private:
    bool quiet_ = false;
};

}  // namespace veludra
