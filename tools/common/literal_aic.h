#pragma once
// The logistic-regression AIC exactly as written, sample by sample, with
// fresh arrays and Eigen's dynamic-size matrix: the definition that the fast
// kernel is checked and measured against.

#include <cmath>
#include <vector>

#include <Eigen/Dense>

// g1 and g2 are the codes of the two loci in sample order, labels the class
// labels; the number of passes goes to `passes_out` when it is given.
inline double literal_aic(const std::vector<int>& g1, const std::vector<int>& g2, const std::vector<int>& labels,
                          int* passes_out = nullptr) {
    const int n = static_cast<int>(labels.size());
    const int q = 4;
    std::vector<std::vector<int>> x(n, std::vector<int>(q));
    std::vector<int> y(n);
    for (int s = 0; s < n; ++s) {
        x[s] = {1, g1[s], g2[s], g1[s] * g2[s]};
        y[s] = labels[s];
    }
    std::vector<double> theta(q, 0.0), eta(n), p(n), w(n), z(n), e(q);
    Eigen::MatrixXd xtwx(q, q);
    double change = 1.0, coefficient_sum = 0.0;
    int passes = 0;
    while (change > 0.001 && passes < 30) {
        const double previous = coefficient_sum;
        for (int s = 0; s < n; ++s) {
            eta[s] = 0.0;
            for (int j = 0; j < q; ++j) eta[s] = static_cast<double>(x[s][j]) * theta[j] + eta[s];
            p[s] = std::exp(eta[s]) / (std::exp(eta[s]) + 1);
            w[s] = (1 - p[s]) * p[s];
            z[s] = (w[s] * eta[s] + static_cast<double>(y[s])) - p[s];
        }
        xtwx.setZero();
        for (int r = 0; r < q; ++r)
            for (int c = 0; c < q; ++c)
                for (int s = 0; s < n; ++s)
                    xtwx(r, c) = (static_cast<double>(x[s][r]) * w[s]) * static_cast<double>(x[s][c]) + xtwx(r, c);
        xtwx = xtwx.inverse();
        for (int r = 0; r < q; ++r) {
            e[r] = 0.0;
            for (int s = 0; s < n; ++s) e[r] = static_cast<double>(x[s][r]) * z[s] + e[r];
        }
        for (int r = 0; r < q; ++r) {
            theta[r] = 0.0;
            for (int c = 0; c < q; ++c) theta[r] = xtwx(r, c) * e[c] + theta[r];
        }
        coefficient_sum = 0.0;
        for (int r = 0; r < q; ++r) coefficient_sum = std::fabs(theta[r]) + coefficient_sum;
        change = std::fabs(coefficient_sum - previous);
        passes += 1;
    }
    double deviance = 0.0;
    for (int s = 0; s < n; ++s) {
        const double d = std::fabs(static_cast<double>(1 - y[s]) - p[s]);
        deviance = std::log(d) * (-2.0) + deviance;
    }
    if (passes_out) *passes_out = passes;
    return static_cast<double>(2 * q) + deviance;
}

// The fit of the complete cases: the samples called at both loci (neither
// code is the missing code 3), alone and in sample order.
inline double literal_complete_case_aic(const std::vector<int>& g1, const std::vector<int>& g2,
                                        const std::vector<int>& labels, int* passes_out = nullptr) {
    std::vector<int> called1, called2, called_labels;
    for (size_t s = 0; s < labels.size(); ++s) {
        if (g1[s] == 3 || g2[s] == 3) continue;
        called1.push_back(g1[s]);
        called2.push_back(g2[s]);
        called_labels.push_back(labels[s]);
    }
    return literal_aic(called1, called2, called_labels, passes_out);
}
