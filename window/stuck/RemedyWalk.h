// The things to try, one at a time: which the user has tried and which comes
// next. Each step says whether it moved, so the flow announces only then.
#pragma once

#include <QString>
#include <set>
#include <string>

namespace tonerwise {

class RemedyWalk {
  public:
    // `atTheEnd`: as if every one had been tried.
    explicit RemedyWalk(bool atTheEnd);

    const std::set<std::string>& tried() const { return tried_; }
    // Nothing is left to try.
    bool finished() const;

    // The texts of the next thing to try; empty when there is none.
    QString introduction() const;
    QString stepText() const;
    QString title() const;
    QString detail() const;

    bool didntHelp();
    bool skip();
    bool startAgain();

    // What an assistant is told first: the checks found nothing, and what
    // the user has tried.
    std::string openingMessage() const;

  private:
    bool setTried(std::set<std::string> tried);

    std::set<std::string> tried_;
};

} // namespace tonerwise
