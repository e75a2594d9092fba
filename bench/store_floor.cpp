// halvora_store_floor: the least a client can do to hold a whole result in memory. It sends one
// statement, lets the client library read and store every row (mysql_store_result), walks the
// stored rows once and prints nothing of them: only the row count and the seconds from sending
// the statement to the end of the walk. The grid benchmark runs it as the floor that our open
// is measured against; it links the client library and nothing else.
//
//   halvora_store_floor HOST PORT USER DATABASE SQL     (the password in MYSQL_PWD)

#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: halvora_store_floor HOST PORT USER DATABASE SQL (password in MYSQL_PWD)\n");
        return 2;
    }
    const char *password = std::getenv("MYSQL_PWD");
    MYSQL *m = mysql_init(nullptr);
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m, argv[1], argv[3], password, argv[4], unsigned(std::atoi(argv[2])), nullptr, 0)) {
        std::fprintf(stderr, "connect: %s\n", mysql_error(m));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    if (mysql_real_query(m, argv[5], (unsigned long)std::strlen(argv[5])) != 0) {
        std::fprintf(stderr, "query: %s\n", mysql_error(m));
        return 1;
    }
    MYSQL_RES *res = mysql_store_result(m);
    if (!res) {
        std::fprintf(stderr, "store: %s\n", mysql_error(m));
        return 1;
    }
    // Touch every cell's length so that nothing of the stored result goes unread.
    const unsigned cols = mysql_num_fields(res);
    unsigned long long rows = 0, bytes = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        for (unsigned c = 0; c < cols; ++c)
            bytes += row[c] ? lengths[c] : 0;
        ++rows;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu %llu %.6f\n", rows, bytes, seconds);
    mysql_free_result(res);
    mysql_close(m);
    return 0;
}
