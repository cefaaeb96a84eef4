-- wrk script: one GET, the summary line of server_mix.lua (for the ceiling and layer servers).
wrk.method = "GET"
wrk.path = "/health"

function done(summary, latency, requests)
  io.write(string.format("requests %d in %.1f s: %.0f req/s; latency p50 %.2f ms, p99 %.2f ms, max %.2f ms; socket errors %d\n",
    summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
