// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/address.h"
#include "query/model/web_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Addresses(const WebApiList& list)
{
    std::vector<std::string> out;
    for (const WebApiServer& s : list.servers)
        out.push_back(s.addr);
    return out;
}

TEST(WebApiList, AServerOfTheServiceComesWithEveryMember)
{
    const WebApiList list = DecodeServerList(
        R"({"response":{"servers":[{"addr":"10.0.0.1:27016","gameport":27015,"steamid":"90071992547409920",)"
        R"("name":"Dusk\r\nCanyon\u0000!","appid":70,"gamedir":"znk","version":"1.1.2.7/Stdio",)"
        R"("product":"valve","region":255,"players":3,"max_players":16,"bots":1,"map":"dusk_canyon",)"
        R"("secure":true,"dedicated":false,"os":"l","gametype":"ctf,night","later":{"x":[1]}}]}})",
        100);
    ASSERT_EQ(list.status, WebApiListStatus::Ok);
    ASSERT_EQ(list.servers.size(), 1u);
    WebApiServer expected;
    expected.addr = "10.0.0.1:27016";
    expected.gameport = 27015;
    expected.steamid = "90071992547409920";
    expected.name = "Dusk  Canyon !";
    expected.appid = 70;
    expected.gamedir = "znk";
    expected.version = "1.1.2.7/Stdio";
    expected.product = "valve";
    expected.region = 255;
    expected.players = 3;
    expected.maxPlayers = 16;
    expected.bots = 1;
    expected.map = "dusk_canyon";
    expected.secure = true;
    expected.dedicated = false;
    expected.os = "l";
    expected.gametype = "ctf,night";
    EXPECT_EQ(list.servers[0], expected);
    EXPECT_FALSE(list.filledLimit);
}

TEST(WebApiList, MembersOfAnotherTypeOrRangeCountAsMissing)
{
    const WebApiList list = DecodeServerList(
        R"({"response":{"servers":[{"addr":"10.0.0.1:27015","name":5,"players":"3","max_players":16.0,)"
        R"("bots":-1,"gameport":70000,"secure":1,"dedicated":null,"map":["x"],"appid":4294967296,)"
        R"("region":-1,"os":{"l":1}}]}})",
        10);
    ASSERT_EQ(list.servers.size(), 1u);
    WebApiServer expected;
    expected.addr = "10.0.0.1:27015";
    expected.region = -1;
    EXPECT_EQ(list.servers[0], expected);
}

TEST(WebApiList, OnlyEntriesWithAnIpv4AddressAndPortAreKept)
{
    const WebApiList list = DecodeServerList(
        R"({"response":{"servers":[{"addr":"10.0.0.1:27015"},{"name":"no address"},{"addr":"10.0.0.2"},)"
        R"({"addr":"10.0.0.3:0"},{"addr":"10.0.0.4:65536"},{"addr":"[::1]:27015"},{"addr":"host:27015"},)"
        R"({"addr":"1x.0.0.5:27015"},{"addr":" 10.0.0.6:27015"},{"addr":"10.0.0.0:27015"},{"addr":7},)"
        R"({"addr":"010.0.0.8:27015"},{"addr":"10.0.0.9:027015"},"not an object",[1],{"addr":"169.254.3.4:27015"}]}})",
        100);
    EXPECT_EQ(Addresses(list), (std::vector<std::string>{"10.0.0.1:27015", "169.254.3.4:27015"}));
}

TEST(WebApiList, StatusOfEachShapeOfAnswer)
{
    struct Case {
        std::string body;
        WebApiListStatus status;
    };
    const Case cases[] = {
        {R"({"response":{}})", WebApiListStatus::NoServer},
        {R"({"response":{"servers":[]}})", WebApiListStatus::NoServer},
        {R"({"response":{"servers":[{"addr":"nowhere"}]}})", WebApiListStatus::NoServer},
        {R"( {"other":[1,{"a":2}],"response":{"x":1,"servers":[{"addr":"10.0.0.1:1"}]}} )", WebApiListStatus::Ok},
        {"", WebApiListStatus::Unreadable},
        {"<html>Service Unavailable</html>", WebApiListStatus::Unreadable},
        {R"({})", WebApiListStatus::Unreadable},
        {R"([{"response":{}}])", WebApiListStatus::Unreadable},
        {R"({"response":[]})", WebApiListStatus::Unreadable},
        {R"({"response":null})", WebApiListStatus::Unreadable},
        {R"({"response":{"servers":{}}})", WebApiListStatus::Unreadable},
        {R"({"response":{"servers":"none"}})", WebApiListStatus::Unreadable},
        // Cut off after the first server, and with something after the answer.
        {R"({"response":{"servers":[{"addr":"10.0.0.1:1"},{"addr":"10.0)", WebApiListStatus::Unreadable},
        {R"({"response":{}} x)", WebApiListStatus::Unreadable},
        {std::string(100, '[') + std::string(100, ']'), WebApiListStatus::Unreadable},
        {R"({"response":{"servers":[{"addr":"10.0.0.1:1","x":)" + std::string(200, '[') + std::string(200, ']') +
             "}]}}",
         WebApiListStatus::Unreadable},
    };
    for (const Case& c : cases) {
        const WebApiList list = DecodeServerList(c.body, 10);
        EXPECT_EQ(list.status, c.status) << c.body;
        if (c.status != WebApiListStatus::Ok) {
            EXPECT_TRUE(list.servers.empty()) << c.body;
        }
    }
}

TEST(WebApiList, AtMostTheLimitIsKeptAndAFullListSaysSo)
{
    std::string body = R"({"response":{"servers":[)";
    for (int i = 1; i <= 5; ++i)
        body += std::string(i > 1 ? "," : "") + R"({"addr":"10.0.0.)" + std::to_string(i) + R"(:27015"})";
    body += "]}}";
    struct Case {
        size_t limit;
        size_t kept;
        bool filled;
    };
    for (const Case& c : {Case{3, 3, true}, Case{5, 5, true}, Case{6, 5, false}}) {
        const WebApiList list = DecodeServerList(body, c.limit);
        EXPECT_EQ(list.servers.size(), c.kept) << c.limit;
        EXPECT_EQ(list.filledLimit, c.filled) << c.limit;
        EXPECT_EQ(list.servers.back().addr, "10.0.0." + std::to_string(c.kept) + ":27015");
    }
}

TEST(WebApiList, ABadByteInANameLeavesTheListReadableAndAHugeAnswerIsRefused)
{
    const WebApiList list =
        DecodeServerList("{\"response\":{\"servers\":[{\"addr\":\"10.0.0.1:1\",\"name\":\"Caf\xE9\"}]}}", 10);
    ASSERT_EQ(list.status, WebApiListStatus::Ok);
    EXPECT_EQ(list.servers[0].name, "Caf\xEF\xBF\xBD");

    std::string huge = R"({"response":{"servers":[{"addr":"10.0.0.1:1"}]}})";
    huge.resize(kMaxWebApiAnswerBytes + 1, ' ');
    EXPECT_EQ(DecodeServerList(huge, 10).status, WebApiListStatus::Unreadable);
    huge.resize(kMaxWebApiAnswerBytes);
    EXPECT_EQ(DecodeServerList(huge, 10).status, WebApiListStatus::Ok);
}

TEST(WebApiRequest, TheUrlCarriesEveryValueEncoded)
{
    EXPECT_EQ(ServerListUrl("https://api.steampowered.com", "0123ABCD", "znk", 10000),
              "https://api.steampowered.com/IGameServersService/GetServerList/v1/"
              "?key=0123ABCD&filter=%5Cappid%5C70%5Cgamedir%5Cznk&limit=10000");
    EXPECT_EQ(ServerListUrl("http://127.0.0.1:27050//", "a b&c=d/é", "my mod~1.x", 5),
              "http://127.0.0.1:27050/IGameServersService/GetServerList/v1/"
              "?key=a%20b%26c%3Dd%2F%C3%A9&filter=%5Cappid%5C70%5Cgamedir%5Cmy%20mod~1.x&limit=5");
    EXPECT_EQ(UrlWithoutKey(ServerListUrl("https://api.steampowered.com", "0123ABCD", "znk", 7)),
              "https://api.steampowered.com/IGameServersService/GetServerList/v1/"
              "?key=***&filter=%5Cappid%5C70%5Cgamedir%5Cznk&limit=7");
    EXPECT_EQ(UrlWithoutKey("https://h/p?a=1&key=s1&key=s2#key=x"), "https://h/p?a=1&key=***&key=***#key=x");
    EXPECT_EQ(UrlWithoutKey("https://h/key=x"), "https://h/key=x");
}

TEST(WebApiRequest, PlainHttpOnlyToThisMachine)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c : {Case{"https://api.steampowered.com", true},
                          Case{"HTTPS://api.steampowered.com:443/", true},
                          Case{"https://10.0.0.1/IGameServersService", true},
                          Case{"https://[2001:db8::1]:8443", true},
                          Case{"http://127.0.0.1:27050", true},
                          Case{"http://127.9.8.7/x?y", true},
                          Case{"http://localhost:1/", true},
                          Case{"http://LocalHost.", true},
                          Case{"http://[::1]:8080/", true},
                          Case{"http://api.steampowered.com", false},
                          Case{"http://10.0.0.1", false},
                          Case{"http://128.0.0.1", false},
                          Case{"http://127.0.0.1.example.net", false},
                          Case{"http://localhost.example.net", false},
                          Case{"http://127.0.0.1@example.net", false},
                          Case{"https://user:pass@example.net", false},
                          Case{"http://127.0.0.1\\@example.net", false},
                          Case{"http://127.0.0.1%2f@example.net", false},
                          Case{"http://[::1", false},
                          Case{"http://[::2]", false},
                          Case{"http://127.0.0.1:", false},
                          Case{"http://127.0.0.1:0", false},
                          Case{"http://127.0.0.1:65536", false},
                          Case{"http:// 127.0.0.1", false},
                          Case{"https://", false},
                          Case{"ftp://127.0.0.1", false},
                          Case{"file:///etc/passwd", false},
                          Case{"127.0.0.1:27050", false},
                          Case{"", false}})
        EXPECT_EQ(IsAllowedWebApiUrl(c.url), c.allowed) << c.url;
}

TEST(WebApiRequest, RelayedAddressesAndTheUsersTexts)
{
    for (const char* relayed : {"169.254.0.1:27015", "169.254.255.255", "169.254.1.2:1"})
        EXPECT_TRUE(IsRelayedAddress(relayed)) << relayed;
    for (const char* direct : {"169.253.0.1:27015", "169.255.0.1", "10.169.254.1:27015", "169.2540.1.1", ""})
        EXPECT_FALSE(IsRelayedAddress(direct)) << direct;

    EXPECT_STREQ(WebApiOutcomeText(WebApiOutcome::NoKey),
                 "Set your Steam Web API key in Edit > Options... to list Internet servers");
    EXPECT_STREQ(WebApiOutcomeText(WebApiOutcome::RefusedKey), "The Steam Web API refused the key");
    EXPECT_STREQ(WebApiOutcomeText(WebApiOutcome::NoAnswer), "The Steam Web API did not answer");
    EXPECT_STREQ(WebApiOutcomeText(WebApiOutcome::Unreadable),
                 "The Steam Web API sent an answer that could not be read");
    EXPECT_STREQ(WebApiOutcomeText(WebApiOutcome::NoServer), "No server listed");
    EXPECT_STREQ(WebApiOutcomeText(WebApiOutcome::Ok), "");
    EXPECT_EQ(ListStoppedText(10000), "the list stopped at 10000 servers");
}

} // namespace
