#pragma once

#include "RelayTestSupport.h"

#include "FaultProxy.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

// A relay on 127.0.0.1 whose clients reach it through a proxy the test can make fail.
class RelayBehindProxyTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        RelayServer::Options options;
        options.port = 0;
        options.database = relayTestDatabase(dir);
        server = std::make_unique<RelayServer>(options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        proxy = std::make_unique<FaultProxy>(server->port());
    }

    QTemporaryDir dir;
    std::unique_ptr<RelayServer> server;
    std::unique_ptr<FaultProxy> proxy;
    QNetworkAccessManager session;
};
