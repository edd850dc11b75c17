// The covariance of least-squares estimates whose residuals are correlated
// in time, as hourly soil temperatures' are: the sandwich of the estimates'
// normal equations around the long-run covariance of their scores
// (a kernel estimate: Parzen weights, the bandwidth by Andrews' AR(1) rule),
// and the quantile an interval takes. Used inside the fit only: Eigen types.
#pragma once

#include <Eigen/Dense>

#include <cstddef>

// Σₜ Σₛ w(|t − s|)·sₜ·sₛᵀ over the rows sₜ of scores (one row per sample in
// time order, zeros where a sample is missing): the variance of the sum of
// the scores when neighbouring rows are correlated. Parzen's weights: their
// bias falls with the square of the bandwidth, not linearly as Bartlett's.
Eigen::MatrixXd long_run_covariance(const Eigen::MatrixXd& scores);

// bread⁻¹ · meat · bread⁻¹, bread = Σ xₜ·xₜᵀ of the estimates' normal equations.
Eigen::MatrixXd sandwich(const Eigen::MatrixXd& bread, const Eigen::MatrixXd& meat);

// The two-sided 95 % quantile of Student's t with dof degrees of freedom
// (Boost.Math); the normal's for dof past a thousand or undefined.
double interval_quantile(double dof);
