/*
 * Send logs each request and queues it with its handler; Answer, Fail and AnswerAll all finish
 * through Respond, which serves the oldest first.
 */
#include "platform/fake/fake_http.h"

namespace platform {

HttpResponse MakeResponse(int status, std::string body, HttpHeaders headers) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
}

void FakeHttp::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    // Copied here before the next line moves the request away.
    requests.push_back(request);
    open_.push_back({std::move(request), std::move(done)});
}

bool FakeHttp::Respond(HttpResponse response) {
    if (open_.empty())
        return false;
    // Removed before its handler runs, so the handler can call Send or Respond again.
    Open open = std::move(open_.front());
    open_.pop_front();
    if (open.done)
        open.done(std::move(response));
    return true;
}

bool FakeHttp::Answer(int status, std::string body, HttpHeaders headers) {
    return Respond(MakeResponse(status, std::move(body), std::move(headers)));
}

bool FakeHttp::Fail(std::string why) {
    HttpResponse response;
    response.networkError = std::move(why);
    return Respond(std::move(response));
}

int FakeHttp::AnswerAll(const Server& server, int limit) {
    int answered = 0;
    // The limit ends a chain whose handlers keep sending: with limit 3, three are answered and the
    // rest stay open.
    while (!open_.empty() && answered < limit) {
        HttpResponse response = server(open_.front().request);
        Respond(std::move(response));
        ++answered;
    }
    return answered;
}

}  // namespace platform
