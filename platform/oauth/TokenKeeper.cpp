// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/oauth/TokenKeeper.h"

#include <QOAuth2AuthorizationCodeFlow>

namespace nuv {

namespace {

// An access token this close to its expiry (a quarter of its life, for one that lives
// briefly) is refreshed before use.
constexpr qint64 expiryMarginSecs = 30;
// Refreshed ahead this long before the expiry, unless the token lives too briefly for that:
// then only when a session needs it, so that a short-lived token makes no loop of refreshes.
constexpr qint64 refreshAheadSecs = 60;
// Taken together with refreshAheadSecs, a token needs about 120 seconds of life left to be
// refreshed by the timer.
constexpr qint64 shortestScheduledSecs = 60;
// A transfer that stalls this long is aborted by Qt and ends as a failed reply, so the callers
// waiting on a refresh are still answered.
constexpr int tokenRequestTimeoutMs = 30000;

// The order matters: after clear() there would be no characters left to overwrite.
void wipe(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}

} // namespace

// The timer fires once for each schedule; a refresh that succeeds sets the next one. The handler
// checks for a refresh token itself, since refresh() does not.
TokenKeeper::TokenKeeper(QObject* parent) : QObject(parent)
{
    m_network.setTransferTimeout(tokenRequestTimeoutMs);
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (!m_tokens.refreshToken.isEmpty())
            refresh();
    });
}

TokenKeeper::~TokenKeeper()
{
    wipe(m_tokens.accessToken);
    wipe(m_tokens.refreshToken);
}

void TokenKeeper::setAccount(const OAuthEndpoints& endpoints, const QString& server,
                             const QString& user, const QString& refreshToken)
{
    // Compared before the members are overwritten. The endpoints are stored even for the same
    // account, so a changed secret or scope applies from the next refresh.
    const bool sameAccount = server == m_server && user == m_user &&
                             endpoints.tokenUrl == m_endpoints.tokenUrl &&
                             endpoints.clientId == m_endpoints.clientId;
    m_endpoints = endpoints;
    m_server = server;
    m_user = user;
    // Setting the same account with the same refresh token again keeps the access token and the
    // running timer. A different refresh token drops both, and the next refresh then waits until a
    // session asks.
    if (sameAccount && refreshToken == m_tokens.refreshToken)
        return;
    wipe(m_tokens.accessToken);
    m_tokens = {QString(), refreshToken, QDateTime()};
    m_refreshTimer.stop();
}

// The tokens are stored first because the two steps after it read them, and the signal comes last
// so that its receivers get the new value from refreshToken().
void TokenKeeper::signedIn(const OAuthTokens& tokens)
{
    m_tokens = tokens;
    noteExpiry();
    scheduleRefresh();
    Q_EMIT refreshTokenChanged();
}

// Emits nothing itself; refreshRefused() sends the signals after calling it. m_usableUntil may
// stay behind, as accessTokenValid() looks at the token first.
void TokenKeeper::forget()
{
    m_refreshTimer.stop();
    wipe(m_tokens.accessToken);
    wipe(m_tokens.refreshToken);
    m_tokens.expiry = {};
}

bool TokenKeeper::signedInFor(const QString& server, const QString& user) const
{
    return !m_tokens.refreshToken.isEmpty() && server == m_server && user == m_user;
}

bool TokenKeeper::accessTokenValid() const
{
    if (m_tokens.accessToken.isEmpty())
        return false;
    // Without a known expiry the token counts as usable until a session asks for a fresh one.
    return !m_usableUntil.isValid() || QDateTime::currentDateTimeUtc() < m_usableUntil;
}

void TokenKeeper::noteExpiry()
{
    m_usableUntil = {};
    if (!m_tokens.expiry.isValid())
        return;
    const qint64 life = QDateTime::currentDateTimeUtc().msecsTo(m_tokens.expiry);
    // A token that lives 3600 seconds is used for 3570 of them; one that lives 60 seconds loses a
    // quarter, 15 seconds, and is used for 45.
    m_usableUntil = m_tokens.expiry.addMSecs(-std::min(expiryMarginSecs * 1000, life / 4));
}

void TokenKeeper::requestAccessToken(bool fresh, std::function<void(pop3::AccessTokenAnswer)> done)
{
    if (!fresh && accessTokenValid()) {
        // Queued, because the interface promises that the answer never comes inside the call. The
        // token is copied now, so a change before the event runs does not alter the answer.
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), token = m_tokens.accessToken] {
                done({token, pop3::ErrorCause::General, {}});
            },
            Qt::QueuedConnection);
        return;
    }
    // From here on the request is answered through answerWaiting(), whichever way it ends.
    m_waiting.push_back(std::move(done));
    if (m_tokens.refreshToken.isEmpty()) {
        // If two requests come before the event loop runs, the first queued call answers both and
        // the second finds the list empty.
        QMetaObject::invokeMethod(
            this,
            [this] {
                answerWaiting({QString(),
                               pop3::ErrorCause::SignInNeeded,
                               {QStringLiteral("No sign-in is kept for this account")}});
            },
            Qt::QueuedConnection);
        return;
    }
    refresh();
}

void TokenKeeper::refresh()
{
    // One refresh serves all who wait: later callers are already in m_waiting and get its result.
    // A second one could present a refresh token that the first has just replaced.
    if (m_refreshing)
        return;
    m_refreshTimer.stop();
    auto* replies = new RefreshReplies(this);
    auto* flow = new QOAuth2AuthorizationCodeFlow(&m_network, this);
    // Owned by the flow, so deleting the flow after the answer removes both.
    replies->setParent(flow);
    m_refreshing = flow;
    flow->setClientIdentifier(m_endpoints.clientId);
    flow->setClientIdentifierSharedKey(m_endpoints.clientSecret);
    flow->setAccessTokenUrl(m_endpoints.tokenUrl);
    flow->setScope(m_endpoints.scope);
    flow->setReplyHandler(replies);
    flow->setRefreshToken(m_tokens.refreshToken);
    // A refresh has no redirect, a client without a secret sends none, and the scope is
    // asked for again, as some providers require.
    const bool withSecret = !m_endpoints.clientSecret.isEmpty();
    flow->setModifyParametersFunction(
        [withSecret, scope = m_endpoints.scope](QAbstractOAuth::Stage stage,
                                                QMultiMap<QString, QVariant>* parameters) {
            // The function is called for the other stages of the flow too, whose parameters must
            // stay as they are.
            if (stage != QAbstractOAuth::Stage::RefreshingAccessToken)
                return;
            parameters->remove(QStringLiteral("redirect_uri"));
            if (!withSecret)
                parameters->remove(QStringLiteral("client_secret"));
            if (!scope.isEmpty() && !parameters->contains(QStringLiteral("scope")))
                parameters->insert(QStringLiteral("scope"), scope);
        });
    // The flow's address marks the refresh under way; an answer from a flow that is no longer the
    // current one is ignored.
    connect(flow, &QAbstractOAuth::granted, this, [this, flow] {
        if (m_refreshing != flow)
            return;
        refreshed({flow->token(), flow->refreshToken(), flow->expirationAt()});
    });
    connect(replies, &RefreshReplies::refused, this, [this, flow](const TokenRefusal& refusal) {
        if (m_refreshing == flow)
            refreshRefused(refusal);
    });
    flow->refreshAccessToken();
}

void TokenKeeper::refreshed(const OAuthTokens& tokens)
{
    // Deleted later, not at once, since this runs inside a signal of the flow.
    m_refreshing->deleteLater();
    m_refreshing = nullptr;
    // Some providers give a new refresh token with each refresh and others give none. Only a new,
    // non-empty one replaces the kept one and is announced to be saved.
    const bool rotated =
        !tokens.refreshToken.isEmpty() && tokens.refreshToken != m_tokens.refreshToken;
    m_tokens.accessToken = tokens.accessToken;
    m_tokens.expiry = tokens.expiry;
    noteExpiry();
    if (rotated)
        m_tokens.refreshToken = tokens.refreshToken;
    scheduleRefresh();
    if (rotated)
        Q_EMIT refreshTokenChanged();
    // Comes last, so that a callback asking again finds the new state in place.
    answerWaiting({m_tokens.accessToken, pop3::ErrorCause::General, {}});
}

void TokenKeeper::refreshRefused(const TokenRefusal& refusal)
{
    m_refreshing->deleteLater();
    m_refreshing = nullptr;
    // Read before answerWaiting() empties the list.
    const bool duringCheck = !m_waiting.empty();
    // Only this cause ends the sign-in. After others, such as an unreachable provider, the refresh
    // token is kept and the next request tries again. The tokens are forgotten before the signal,
    // so receivers read an empty refresh token.
    if (refusal.cause == pop3::ErrorCause::SignInNeeded) {
        forget();
        Q_EMIT refreshTokenChanged();
        Q_EMIT signInEnded(duringCheck);
    }
    answerWaiting({QString(), refusal.cause, refusal.reasons});
}

void TokenKeeper::answerWaiting(const pop3::AccessTokenAnswer& answer)
{
    // Moved out first, so that a callback which requests a token again adds to a new list and not
    // to the one being walked.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const auto& done : waiting)
        done(answer);
}

void TokenKeeper::scheduleRefresh()
{
    m_refreshTimer.stop();
    if (!m_tokens.expiry.isValid() || m_tokens.refreshToken.isEmpty())
        return;
    // With 3600 seconds left the timer is set for about 3540; with 100 left it would be 40, under
    // the minimum, so none is set.
    const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(m_tokens.expiry) - refreshAheadSecs;
    if (ahead >= shortestScheduledSecs)
        m_refreshTimer.start(std::chrono::seconds(ahead));
}

} // namespace nuv
